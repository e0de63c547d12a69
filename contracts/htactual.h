#pragma once

// What the loan confirmation and the plate registration share: a modal dialog on the current
// contract of `cds_xsht` whose boxes of actual fees add up to one actual amount of the contract;
// leaving any of them recomputes that amount, the actual total `sjzje` and the amount to settle
// `tkje`; "确认" marks the contract, recomputes, posts and applies it, refreshes `cds_xsht` and
// closes. "关闭" closes without saving.

#include "platform/ui/documentform.h"

#include <QStringList>

namespace tarvik {

class ClientDataSet;

// sjzje := sjck + sjbxf + sjzsf + sjdksxf + sjspf + sjqtf; tkje := sjzje - yszje (row in edit).
void RecomputeActualTotal(ClientDataSet& xsht);

class ActualFeesDialog : public DocumentForm {
    Q_OBJECT
  public:
    struct Texts {
        QString saved;  // after the apply
        QString failed; // a rejected apply
    };
    ActualFeesDialog(const QString& caption, const char* objectName, Texts texts, QWidget* parent = nullptr);

    FormAction *sure_spbtn = nullptr, *explainAction = nullptr, *Close_btn = nullptr;
    // Sum of the fee boxes into the sum field, then the contract's totals. A box whose text is no
    // number stops it with the conversion error, the previous values kept.
    void Recompute();
    void sure_spbtnClick();

  protected:
    // After declaring the fields: which boxes are summed into which field (leaving any of them
    // recomputes; a click on the sum field too when clickRecomputes).
    void setFees(const QStringList& feeFields, const QString& sumField, bool clickRecomputes);
    // What "确认" writes first (the plate dialog's registration mark).
    virtual void markConfirmed() {}
    void beforeApply() override;
    void afterSave() override;
    // The buttons "确认", "说明" (no action) and "关闭", each added where the dialog wants it.
    void addConfirmAction();
    void addExplainAction();
    void addCloseAction();
    QString boxText(const QString& field) const;

  private:
    QStringList fees_;
    QString sum_;
    Texts texts_;
};

} // namespace tarvik

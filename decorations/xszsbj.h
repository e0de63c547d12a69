#pragma once

// "装潢项目" (Txszsbjf): one picked decoration line: code, name and list price shown, settlement price,
// quantity, the gift box and the remark edited. Its mode (CallerForm) names the lines it edits:
// empty the contract's decoration lines, "xshtzhxgf" the same in the decoration change form, "jplb" a
// gift package's lines (TargetDataSet, the package header HeaderDataSet), "kcclzs" a stock vehicle's
// accessories (TargetDataSet). "确定" keeps the line, "取消" removes it again.
//
// "其它项目" (Tshxmbjf): one line of the contract's other items, kept or removed the same way.

#include "platform/ui/workforms.h"

class QCheckBox;
class QPushButton;

namespace tarvik {

class ClientDataSet;
class DBEdit;
class DBMemo;

// What both line editors show: code, name and list price read only, settlement price, quantity,
// the gift box and the remark, and "确定" / "取消".
class LineEditorForm : public EntryForm {
    Q_OBJECT
  public:
    LineEditorForm(const char* formName, const QString& caption, const char* codeField, QWidget* parent);

    DBEdit *code, *mc, *xsj, *zkj, *sl;
    DBMemo* memo;
    QCheckBox* CheckBox1; // 赠送
    QPushButton *okButton, *cancelButton;

    virtual void okClick() = 0;
    virtual void cancelClick() = 0;
    bool gift() const;
    void setGift(bool on);

  protected:
    // Binds the controls to the line dataset; the gift box follows the line unless the opener set it.
    void bindTo(ClientDataSet* lines);
    QString codeField_;
    bool giftSet_ = false;
};

class Txszsbjf : public LineEditorForm {
    Q_OBJECT
    Q_PROPERTY(QString CallerForm MEMBER CallerForm)
    Q_PROPERTY(QObject* TargetDataSet MEMBER TargetDataSet)
    Q_PROPERTY(QObject* HeaderDataSet MEMBER HeaderDataSet)
    Q_PROPERTY(bool Gift READ gift WRITE setGift)
  public:
    explicit Txszsbjf(QWidget* parent = nullptr);

    QString CallerForm;
    QObject* TargetDataSet = nullptr;
    QObject* HeaderDataSet = nullptr;

    DBEdit* zsdm; // the code

    // The lines this editor works on in its mode.
    ClientDataSet* lines() const;
    void okClick() override;
    void cancelClick() override;

  protected:
    void firstShown() override;
};

// The package amount: settlement price × quantity over the package lines that are not gifts, written
// into the header's `lbje` (put in edit; the package form posts it).
void TotalPackageAmount(ClientDataSet& lines, ClientDataSet& header);

class Tshxmbjf : public LineEditorForm {
    Q_OBJECT
    Q_PROPERTY(bool Gift READ gift WRITE setGift)
  public:
    explicit Tshxmbjf(QWidget* parent = nullptr);

    DBEdit* xmdm; // the code

    void okClick() override;
    void cancelClick() override;

  protected:
    void firstShown() override;
};

} // namespace tarvik

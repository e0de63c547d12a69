#pragma once

// The showroom visit entry "来店客流": registers a visitor on the row the traffic list appended,
// classifies the visitors the counter inserted one after the other (F5 first visit, F8 staff, F9
// return visit, F10 the batch of the last first visit), and edits a visit of the list.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

class QRadioButton;
class QToolButton;

namespace tarvik {

class Tklnrf : public DocumentForm {
    Q_OBJECT
  public:
    // Edits the current row of the traffic list's dataset.
    explicit Tklnrf(ClientDataSet* visits, QWidget* parent = nullptr);

    QString CurrentBatchNo;
    ClientDataSet* visits() const { return ds_; } // the traffic list's rows
    // Filled by the outside system's query form for "取".
    QString OtherReceptionTime, OtherLeaveTime, OtherSeries, OtherConsultant, OtherCustomerName;

    QRadioButton *rbFirst, *rbStaff, *rbReturn;
    QWidget* picturePanel;
    QToolButton *picFirst, *picStaff, *picReturn, *picBatch;
    FormAction *saveAction, *closeAction, *fetchAction;

    void FormShow();
    void change();
    void saveVisit();
    void firstVisitKey(); // F5
    void staffKey();      // F8
    void returnKey();     // F9
    void sameBatchKey();  // F10
    void phoneLookup();
    void stampReception(); // click on 接待时间
    void stampLeave();     // click on 离店时间
    void linkProspect();   // double-click on 关联号

    QString maxpch();
    QString getzyh();
    QString kindOfRadios() const;

    // The pictures of the classification buttons: all resting, or one lit up.
    void showNormalPictures();
    void highlightPicture(QToolButton* pic);

  protected:
    void firstShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void beforeApply() override;
    void afterSave() override;

  private:
    void setPicture(QToolButton* pic, bool highlighted);
    void flashPicture(QToolButton* pic); // a key's picture lit up for a moment
    void checkKind(const QString& kind);
    bool applyVisit();
    void afterApply();
    ClientDataSet* ds_;
};

} // namespace tarvik

#pragma once

// The prospect editor "潜在客户信息": the record of one reception on three pages, its follow-ups
// below, the pick lists refilled on every drop-down, the duplicate checks on the mobile and the
// contact, the due-date rule of the level, and the save: the checks in their order, the number
// drawn on the server, the new prospect inserted under the salesperson's limit of pending
// prospects, the thank-you message, the back-link to the visit and the test-drive record.
//
// Opening contract: the caller prepares dm->cds_gkjdxj (PrepareNewProspect, LoadProspect or its
// own statement), creates the editor (here or through the form registry as "Tgkjdxjf"), sets
// OpenMode, SourceKind and SourceRecordNo (also as properties of the same names), may disable
// buttons (found by their object names), and shows it modally.

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;

class Tgkjdxjf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString OpenMode MEMBER OpenMode)
    Q_PROPERTY(QString SourceKind MEMBER SourceKind)
    Q_PROPERTY(QString SourceRecordNo MEMBER SourceRecordNo)
  public:
    explicit Tgkjdxjf(QWidget* parent = nullptr);
    ~Tgkjdxjf() override;

    QString SourceKind;     // "ld" showroom, "lp" telephone, "wd" secondary outlet, or empty
    QString SourceRecordNo; // the visit, call or web visit the prospect came from
    QString TestDriveAnswer;
    QString LastMobile;
    bool FollowUpDateOk = true;

    // Opens dm->cds_gkjdxj empty and appends a new reception of the logged-in operator with the
    // defaults of its kind ("ld", "lp", "wd"; empty for a customer from elsewhere).
    static void PrepareNewProspect(const QString& sourceKind);
    // Loads one prospect of the dealer into dm->cds_gkjdxj and puts it into edit state; false when
    // the dealer has no such prospect.
    static bool LoadProspect(const QString& zyh);

    // The next reception number without its "G": yymm and a five-digit serial, from the server.
    void getddh(QString& number);

    QTabWidget* Pages;
    DataGrid* gjGrid;
    QRadioButton *xbMale, *xbFemale;
    FormAction *gj_btn, *save_btn, *sm_btn, *dx_btn, *sh_btn, *cxsh_btn, *dd_btn, *fy_btn, *fz_btn, *tq_btn,
        *btx_btn, *close_btn;
    QPushButton *q_btn, *xcgjrq_btn, *ecjqrq_btn, *gzd_btn, *schd_btn, *sjxx_btn;

  public slots:
    // What the buttons and fields do; code that "presses" them calls these (also by name, through
    // QMetaObject::invokeMethod, from forms that do not include this header).
    void save_btnClick();
    void gj_btnClick();
    void gjGridDblClick();
    void sm_btnClick();
    void dx_btnClick();
    void sh_btnClick();
    void cxsh_btnClick();
    void dd_btnClick();
    void fy_btnClick();
    void fz_btnClick();
    void tq_btnClick();
    void copyWithOtherSystem(FormAction* button, bool toOther);
    void q_btnClick();
    void btx_btnClick();
    void xcgjrq_btnClick();
    void ecjqrq_btnClick();
    void gzd_btnClick();
    void schd_btnClick();
    void sjxx_btnClick();
    void xhDblClick();
    void lxdhExit();
    void lxrExit();
    void khdwExit();
    void ldsjClick();
    void levelChosen();
    void provinceChanged();
    void cityChanged();
    void districtChanged();
    // The due-date rule of the level; shows its message and sets FollowUpDateOk.
    bool CheckFollowUpDate();

  public:

    // The 63 fields (and their titles) that the required-field settings offer for this form.
    static QVector<QPair<QString, QString>> RequiredFieldCandidates();

  protected:
    void firstShown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void buildPages();
    void buildButtons();
    void formShow();
    DBComboBox* combo(const QString& field) const;
    void fillList(const QString& field, const std::function<QStringList()>& fill, bool typing);
    QPushButton* attachButton(const QString& field, const QString& caption, std::function<void()> body);
    bool builtInChecks();
    bool saveNew();
    bool saveStored();
    void afterSaved(const QString& number, bool isNew);
    void linkVisit(const QString& number);
    bool addTestDrive(const QString& number);
    void queueThankYouMessage();
    void loadFollowUps();
    QString text(const QString& field) const;
};

} // namespace tarvik

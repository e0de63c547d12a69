#pragma once

// "客户档案": the dealer's customer archives (`cds_khda`). Search by purchase date and the panels'
// filters (the salesperson limit only for the position "销售顾问"), the record form on the current
// archive, marks for a text message that live only with the loaded rows, the bulk text message,
// export, the import template on the desktop and the import that inserts, overwrites or skips the
// archives of a filled template and shows a copy of the workbook with its verdicts.

#include "platform/ui/listform.h"

#include <QSet>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;
class FormAction;
class RowMarks;

class Tkhdaf : public ListForm {
    Q_OBJECT
  public:
    Tkhdaf();
    ~Tkhdaf() override;

    ClientDataSet* cds_khda_jtcy() const { return family_.get(); }

    QCheckBox *gcrq_check, *jdrq_check, *qx_check, *more_check;
    DBDateEdit *gcrq1, *gcrq2, *jdrq1, *jdrq2;
    QLineEdit *fgsh_edit, *dph_edit, *dh_edit, *yhmc_edit, *cpms_edit, *dz_edit;
    QComboBox *cx_combo, *xh_combo, *sheng_combo, *city_combo, *xq_combo;
    QGroupBox* import_group;
    QRadioButton *overwrite_radio, *skip_radio;
    QWidget* MorePanel;
    FormAction *search_btn, *open_btn, *sms_btn, *bulk_btn, *template_btn, *import_btn, *export_btn, *columns_btn,
        *help_btn, *close_btn;

    void searchClick();
    void openClick();
    void toggleMark();
    void markAll(bool on);
    bool isMarked() const; // the current row
    int markedCount() const;
    void smsClick();
    void bulkSmsClick();
    void templateClick();
    void importClick();
    void exportClick();
    void moreToggled(bool on);
    // The file the import shows its verdicts in (a copy beside the temporary files).
    QString LastImportResult;

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShown() override;

  private:
    void fillSecondPanelLists();
    std::unique_ptr<ClientDataSet> family_;
    std::unique_ptr<RowMarks> marks_; // by chassis number
};

} // namespace tarvik

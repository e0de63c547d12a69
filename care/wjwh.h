#pragma once

// "问卷维护": the dealer's questionnaires (`cds_wjwh`): search by type, delete a type, import a sheet
// and write its template. The plain form reads columns A, B, C of the first sheet; the scored one
// (`Twjwh_fz_f`, site Varnholt) reads the columns by their headers on the sheet "sheet1" and keeps
// the standard score and weight of each question.

#include "platform/ui/workforms.h"

class QComboBox;

namespace tarvik {

class DataGrid;
class FormAction;

class Twjwh_f : public EntryForm {
    Q_OBJECT
  public:
    explicit Twjwh_f(QWidget* parent = nullptr, bool scored = false);

    bool scored() const { return scored_; }
    QComboBox* wjlx_combo;
    DataGrid* Grid;
    FormAction *search_btn, *close_btn, *delete_btn, *import_btn, *template_btn;

    void searchClick();
    void deleteClick();
    void importClick();
    void templateClick();

  private:
    bool scored_;
};

class Twjwh_fz_f : public Twjwh_f {
    Q_OBJECT
  public:
    explicit Twjwh_fz_f(QWidget* parent = nullptr) : Twjwh_f(parent, true) {}
};

} // namespace tarvik

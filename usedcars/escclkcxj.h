#pragma once

// "二手车库存新增" (Tesc_clkc_xj_f): a used car entered straight into stock from the stock list's 新建:
// the car and its stock date on a new row of dm2->cds_esc_jy; 确认 checks the values and the VIN and
// writes a confirmed deal, numbered and approved at once (its stock row in state "0"), in one server
// transaction (sp_esc_zjrk).
//
// Opening contract: OpenNew() appends the row with its defaults and shows the form modally.

#include "platform/ui/documentform.h"

class QDateEdit;
class QLabel;

namespace tarvik {

class Tesc_clkc_xj_f : public DocumentForm {
    Q_OBJECT
  public:
    // deals: the deal dataset whose new row the editor enters into stock.
    explicit Tesc_clkc_xj_f(ClientDataSet* deals, QWidget* parent = nullptr);

    // Appends the new deal row with its defaults and shows the form; answers its result.
    static int OpenNew(QWidget* parent);

    QLabel* Photo;
    QVector<QDateEdit*> Pickers; // 入库日期, 生产日期, 首登日期, 计划售车日期, 计划购车日期, 末次评估日期, 首次评估日期, 购车日期
    FormAction *confirm_btn, *close_btn, *choose_pic, *clear_pic;

    void confirmClick();
    void choosePicture(const QString& file);
    void clearPicture();

  protected:
    void firstShown() override;

  private:
    void buildFields();
    void dateChosen(const QString& field, const QDate& date);
    QString text(const char* field) const;
};

} // namespace tarvik

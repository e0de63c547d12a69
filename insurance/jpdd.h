#pragma once

// "订单": the accessory ("精品", kind "2") or care-product ("养护品", kind "3") orders of the dealer's
// station (`T_DD` with its lines `T_DD_MX` in the after-sales store, on the after-sales server). The
// kind is AccessoryOrderKind when the list is made. Pages by order state, the right of the kind for
// every button, new and unconfirmed orders in the editor Tjpdd_xj_f, the others in the detail view,
// deleting an unconfirmed order, sending an audited one, the supplier's documents, web site and
// contact data.

#include "platform/ui/listform.h"

class QLabel;
class QStackedWidget;
class QStatusBar;
class QTabBar;

namespace tarvik {

class DBDateEdit;
class DataGrid;
class FormAction;

class Tjpdd_f : public ListForm {
    Q_OBJECT
  public:
    enum Page { Results, Unconfirmed, Confirmed, Audited, Sent, Arrived, Stocked, Statistics };
    Tjpdd_f();
    ~Tjpdd_f() override;

    QString Kind; // "2" accessories, "3" care products
    ClientDataSet *dd_cds, *ddmx_cds;
    DBDateEdit *DateTimePicker1, *DateTimePicker2;
    QTabBar* PageControl1;
    DataGrid* StatGrid;
    QLabel *OrderCountLabel, *OrderAmountLabel, *SettledLabel, *PendingLabel;
    QStatusBar* StatusBar1;
    FormAction *Search_btn, *New_btn, *Open_btn, *Delete_btn, *Send_btn, *Arrive_btn, *Check_btn, *Return_btn,
        *sl_btn, *Sum_btn, *Chart_btn, *bsSkinSpeedButton1, *Help_btn, *Close_btn, *Site_btn, *Notice_btn, *Flow_btn,
        *Guide_btn, *Supplier_btn;

    Page currentPage() const;
    void searchClick();
    void newClick();
    void openClick();
    void deleteClick();
    void sendClick();
    void documentClick(const QString& fileName);
    void siteClick();
    void supplierClick();

    // The current order's lines into ddmx_cds.
    void loadLines();
    // The page's orders again, standing on the order ddh.
    void refreshOn(const QString& ddh);
    // What the server said about the last rejected row ("" when none).
    QString LastRejection;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    bool connected();
    void showEditor();
    bool connectFailed_ = false;
    QStackedWidget* stack_ = nullptr;
};

} // namespace tarvik

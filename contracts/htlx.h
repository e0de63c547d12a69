#pragma once

// The contract type chooser "合同类型": one button per kind of contract, each appending a new
// contract with its defaults to cds_xsht and opening the contract editor on it in new mode.
//
// What the editor is handed (properties set before it is shown, by the button):
//   OpenMode / EditorMode  "new"
//   SaleKind               "zjxs" (直接销售) or "ddxs" (订单销售); not set for the other kinds
//   FirstPage              "保险", "贷款" or "上牌": the editor page shown first
// and, for 直接销售, 虚拟销售 and 转卖, its button "提取" (the prospect fetch) disabled.

#include <QDialog>

class QPushButton;

namespace tarvik {

class Thtlx_f : public QDialog {
    Q_OBJECT
  public:
    explicit Thtlx_f(QWidget* parent = nullptr);

    QString DefaultSalesType; // read when the dialog is created (first row of b_xslx)
    QPushButton *Button1, *Button2, *Button3, *Button5, *Button8, *Button7, *Button6, *Button4;

    // Appends the new contract of the business type (PrepareNewContract).
    void PrepareNewContract(const QString& businessType);

  private:
    struct Kind {
        const char* caption;
        const char* businessType;
        const char* saleKind;  // empty: not set
        const char* firstPage; // empty: the editor's own first page
        bool noFetch;          // "提取" disabled
    };
    QPushButton* addKind(const Kind& kind);
    void choose(const Kind& kind);
    void readDefaultSalesType();
};

} // namespace tarvik

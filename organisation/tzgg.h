#pragma once

// "通知公告": the manufacturer's notices addressed to the dealer (a receipt row of the dealer, a
// status other than "0"), by category and subject, with their five attachments fetched by the
// download programs or opened in the browser. Every attachment action records in the dealer's
// receipt row who took the notice and when (the server's time): once, on the first action, and
// every time for the browser, the FTP program and "下载".

#include "organisation/exchangelist.h"

class QAction;
class QLineEdit;
class QMenu;
class QTreeWidget;

namespace tarvik {

class Ttzgggl : public ExchangeList {
    Q_OBJECT
  public:
    Ttzgggl();

    QLineEdit* bt_edt;
    QTreeWidget* fl_trv;
    QMenu* tz_ppm;
    FormAction *SearchAction, *DownloadAction, *FindAction, *CloseAction;
    QAction *HttpAction, *FtpAction, *BrowserAction;

    // The receipt rows of the current notice (the dealer's own).
    ClientDataSet* Receipts() const;
    // The attachment field of the grid's current column, "" for another column.
    QString CurrentSlot() const;
    // The pop-up menu is offered only over an attachment column.
    bool MenuAvailable() const { return !CurrentSlot().isEmpty(); }

    void DownloadAll();
    enum class Way { Http, Ftp, Browser };
    void DownloadCurrent(Way way);

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShown() override;

  private:
    QueryBuilder lastQuery_{QString()};
    bool positionAllows();
    void receiveOnce();
    void receiveEveryTime();
};

// The code of a position of jxs_zwb by its name ("" when none).
QString PositionCode(const QString& positionName);

} // namespace tarvik

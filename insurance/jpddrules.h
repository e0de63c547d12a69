#pragma once

// The rules the accessory-order forms share: the order states and kinds, the buttons' right codes per
// kind, the supplier settings of "configure.ini" [jpdd], the order's totals and amounts, the line
// picture's limits and its JPEG form, the supplier documents and item pictures fetched into "pic_jp"
// beside the program.

#include <QByteArray>
#include <QString>
#include <functional>

class QUrl;

namespace tarvik {

class ClientDataSet;

// `ZT` of `T_DD`: "未确认", "已确认", ... ("" for a code outside the list).
QString AccessoryOrderStatusText(const QString& zt);
// "精品" for kind "2", "养护品" for kind "3".
QString AccessoryCategory(const QString& kind);
// The right code of a button of the order list: 1 检索 … 13 帮助, for kind "2" ("B0203nn") or
// "3" ("B0204nn").
QString AccessoryOrderRight(const QString& kind, int button);

// The supplier of a kind and the supplier site, from "configure.ini" [jpdd] beside the program:
//   jp_gysh, jp_gysmc, jp_dh, jp_lxr             the accessory supplier (code "JP0001" when unset)
//   yp_gysh, yp_gysmc, yp_dh, yp_lxr, yp_khh, yp_zh  the care-product supplier (code "YP0001")
//   picserver                                    the web server of the supplier documents
//   website, websitelogin                        the supplier's web page and its login (name = password)
struct AccessorySupplier {
    QString code, name, phone, contact, bank, account;
};
AccessorySupplier LoadAccessorySupplier(const QString& kind);
QString AccessorySetting(const char* key);

// The order amounts over its lines: ordered Σ CLS × CLDJ, supplied Σ GHS × GHDJ, accepted Σ SHS × RKDJ.
struct OrderAmounts {
    double ordered = 0, supplied = 0, accepted = 0;
    int lines = 0;
};
OrderAmounts AmountsOfLines(ClientDataSet* lines);
// DHJE and DHPZ of the order from its lines; the current line stays current.
void RecalcOrderTotals(ClientDataSet* order, ClientDataSet* lines);

// Changes the current row with `change` and applies the dataset allowing no error; on any failure the
// row goes back to what the server keeps. Answers whether it was written.
bool ChangeRowOnServer(ClientDataSet* ds, const std::function<void(ClientDataSet*)>& change);

// The line picture: empty or "0xffff" is none.
bool HasLinePicture(const QVariant& pic);
inline constexpr qint64 kMaxJpegBytes = 204800;
inline constexpr qint64 kMaxBitmapBytes = 2048000;
// The refusal of a chosen picture file ("" when it may be taken).
QString LinePictureRefusal(const QString& path);

// The folder "pic_jp" beside the program, made when missing.
QString AccessoryFileFolder();
// The local copy of a file of the folder: fetched from base + "/upgrade/pic_jp/" + name when missing
// (the name loses any path part). Answers the local path, or "" with the reason in *error.
QString FetchAccessoryFile(const QString& base, const QString& fileName, QString* error);

} // namespace tarvik

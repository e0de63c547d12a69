/*
 * Helpers shared by the accessory-order forms: they turn kind and state codes into texts, rights
 * and supplier settings, total an order's lines, write a changed row to the server and fetch files
 * into a local folder. Where a kind is taken, "3" means care products and anything else is handled
 * as accessories. RecalcOrderTotals builds on AmountsOfLines, and FetchAccessoryFile on
 * AccessoryFileFolder.
 */
#include "insurance/jpddrules.h"

#include "platform/data/logcategories.h"
#include "platform/ui/storedpicture.h"

#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/win/download.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace tarvik {

namespace {

const char* const kStates[][2] = {{"0", "已作废"}, {"1", "未确认"}, {"2", "已确认"}, {"3", "已审核"},
                                  {"4", "已发送"}, {"5", "已到货"}, {"6", "已入库"}};

IniFile configure() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
}

// A field the dataset lacks counts as 0, so lines without the supply or receipt columns can still
// be totalled.
double number(ClientDataSet* ds, const char* field) {
    const Field* f = ds->FindField(QLatin1String(field));
    return f ? f->AsFloat() : 0.0;
}

} // namespace

QString AccessoryOrderStatusText(const QString& zt) {
    for (const auto& s : kStates)
        if (zt.trimmed() == QLatin1String(s[0])) return S(s[1]);
    return QString();
}

QString AccessoryCategory(const QString& kind) {
    return kind == QLatin1String("3") ? S("养护品") : S("精品");
}

QString AccessoryOrderRight(const QString& kind, int button) {
    // The kind gives the digit after "B020" and the button follows in two digits: kind "2" with
    // button 7 gives "B020307", kind "3" with button 13 gives "B020413".
    return QStringLiteral("B020%1%2").arg(kind == QLatin1String("3") ? 4 : 3).arg(button, 2, 10, QLatin1Char('0'));
}

QString AccessorySetting(const char* key) {
    return configure().ReadString(QStringLiteral("jpdd"), QLatin1String(key)).trimmed();
}

AccessorySupplier LoadAccessorySupplier(const QString& kind) {
    const QString prefix = kind == QLatin1String("3") ? QStringLiteral("yp_") : QStringLiteral("jp_");
    const IniFile ini = configure();
    auto read = [&](const char* key) {
        return ini.ReadString(QStringLiteral("jpdd"), prefix + QLatin1String(key)).trimmed();
    };
    AccessorySupplier s{read("gysh"), read("gysmc"), read("dh"), read("lxr"), read("khh"), read("zh")};
    // Only the code has a default, while the name and the other texts stay empty when unset.
    if (s.code.isEmpty()) s.code = kind == QLatin1String("3") ? QStringLiteral("YP0001") : QStringLiteral("JP0001");
    return s;
}

OrderAmounts AmountsOfLines(ClientDataSet* lines) {
    OrderAmounts a;
    if (!lines || !lines->Active()) return a;
    const Bookmark here = lines->GetBookmark();
    for (lines->First(); !lines->Eof(); lines->Next()) {
        a.ordered += number(lines, "CLS") * number(lines, "CLDJ");
        a.supplied += number(lines, "GHS") * number(lines, "GHDJ");
        a.accepted += number(lines, "SHS") * number(lines, "RKDJ");
        ++a.lines;
    }
    if (lines->BookmarkValid(here)) lines->GotoBookmark(here);
    return a;
}

void RecalcOrderTotals(ClientDataSet* order, ClientDataSet* lines) {
    const OrderAmounts a = AmountsOfLines(lines);
    // An order already in insert or edit keeps that state, since a new Edit is needed only from
    // browse. Nothing is posted here, so the header is left open for the caller to post or cancel.
    if (order->State() == dsBrowse) order->Edit();
    order->FieldByName(QStringLiteral("DHJE")).SetAsFloat(a.ordered);
    order->FieldByName(QStringLiteral("DHPZ")).SetAsInteger(a.lines);
}

// An exception and a non-zero error count end in the same undo: the open edit is cancelled first,
// then the unsent changes are dropped. Both ApplyUpdates and CancelUpdates work on the whole
// dataset, so call this with no other changes pending.
bool ChangeRowOnServer(ClientDataSet* ds, const std::function<void(ClientDataSet*)>& change) {
    bool done = false;
    try {
        ds->Edit();
        change(ds);
        ds->Post();
        done = ds->ApplyUpdates(0) == 0;
    } catch (const std::exception&) {
        LogCaught();
        done = false;
    }
    if (!done) {
        if (ds->State() != dsBrowse) ds->Cancel();
        ds->CancelUpdates();
    }
    return done;
}

bool HasLinePicture(const QVariant& pic) {
    return HasStoredPicture(pic);
}

QString LinePictureRefusal(const QString& path) {
    switch (CheckPictureFileSize(path, kMaxJpegBytes, kMaxBitmapBytes)) {
    case PictureFileSize::JpegTooLarge:
        return S("选中的JPG文件大于200K，请处理后再上传。             ");
    case PictureFileSize::BitmapTooLarge:
        return S("选中的BMP文件大于2M，请处理后再上传。             ");
    case PictureFileSize::Fits:
        break;
    }
    return QString();
}

QString AccessoryFileFolder() {
    const QString folder = QDir(GetExeDir()).filePath(QStringLiteral("pic_jp"));
    QDir().mkpath(folder);
    return folder;
}

QString FetchAccessoryFile(const QString& base, const QString& fileName, QString* error) {
    const QString name = SafeFileName(QFileInfo(fileName).fileName());
    const QString local = QDir(AccessoryFileFolder()).filePath(name);
    // A file already in the folder is used as it stands and not compared with the server's, so a
    // replaced picture arrives only once the local copy is gone.
    if (QFileInfo::exists(local)) return local;
    QString why;
    // Only the URL carries the percent-encoded name, which lets spaces and Chinese characters
    // through; the local file keeps the plain one.
    const QUrl url = ConfiguredUrl(
        base, QStringLiteral("/upgrade/pic_jp/") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
        UrlScheme::Http, &why);
    if (!url.isValid()) {
        if (error) *error = why;
        return QString();
    }
    if (!DownloadToFile(url, local, &why)) {
        if (error) *error = why;
        return QString();
    }
    return local;
}

} // namespace tarvik

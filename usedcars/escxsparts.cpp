/*
 * Gives the used-car forms their shared grid columns, field switching, list searches, photo
 * handling and server writes. Most writes take one path: post the open row, gather what changed
 * into a JSON document and pass it as the parameter doc to a statement on a HeadOfficeQuery. They
 * work on the shared deal and stock datasets, so the right row must be current before the call.
 * Only changes travel, which relies on the old values the datasets keep until CancelUpdates or
 * MergeChangeLog. ChangeUsedCarSale differs: it sends keys and given values, and reports whether a
 * row changed.
 */
#include "usedcars/escxsparts.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/statuscodes.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/documentform.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"
#include "platform/ui/storedpicture.h"
#include "platform/ui/workforms.h"
#include "usedcars/escparts.h"
#include "usedcars/escxssql.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace tarvik {

namespace {

using Captions = QHash<QString, QString>;

Captions captions(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    Captions c;
    for (const auto& [field, caption] : pairs)
        c.insert(QLatin1String(field), QString::fromUtf8(caption));
    return c;
}

// The captions both tables share: the car as the deal and the stock row describe it.
const Captions& carCaptions() {
    static const Captions c = captions(
        {{"jxsh", "经销商号"},   {"jxsjc", "经销商简称"}, {"dph", "底盘号"},     {"cm", "车名"},
         {"cd", "产地"},         {"cllb", "车辆类别"},    {"cp", "厂牌"},        {"cx", "车型"},
         {"cx1", "车系"},        {"ks", "款式"},          {"fdjlx", "发动机类型"}, {"fdjh", "发动机号"},
         {"ll", "燃料"},         {"bslx", "变速类型"},    {"ys", "颜色"},        {"ck", "车况评分"},
         {"qtzz", "其它装置"},   {"cph", "车牌号"},       {"gcrq", "购车日期"},  {"xslc", "行驶里程"},
         {"yyt", "原用途"},      {"xsz", "行驶证"},       {"ylqx", "交强险期限"}, {"byqx", "商业险期限"},
         {"cjqk", "车检情况"},   {"zscs", "转手次数"},    {"tcdd", "停车地点"},  {"pl", "排量"},
         {"sglx", "收购类型"},   {"kh_zyh", "客户接待号"}, {"ygj", "原购价"},    {"pgj", "评估价"},
         {"scj", "现市场新车价"}, {"dj", "客户心理价"}});
    return c;
}

// VINs, numbers and times are shown whole.
int widthOf(const QString& field) {
    if (field == QLatin1String("dph")) return 160;
    if (field == QLatin1String("rksj") || field.startsWith(QLatin1String("xjsj")) || field.startsWith(QLatin1String("qrsj")))
        return 140;
    return 0;
}

// A caption is looked up in the caller's table first, then among the car captions, and at last the
// field name itself is shown. That is how bj reads 采购价 in deal lists and 报价 in stock lists, while
// dph gets 底盘号 in both.
QVector<GridColumn> columnsOf(const QStringList& fields, const Captions& own) {
    QVector<GridColumn> out;
    for (const QString& f : fields)
        out.append(GridColumn{f, own.value(f, carCaptions().value(f, f)), widthOf(f)});
    return out;
}

} // namespace

// Walks the form's field specifications and switches each control in the way its kind allows, then
// colours it. Fields that are read-only by specification or listed in fixed keep both state and
// colour.
void SetDocumentEditable(DocumentForm& form, bool editable, const QColor& colour, const QStringList& fixed) {
    for (const FieldSpec& f : form.fields()) {
        if (f.readOnly || fixed.contains(f.field)) continue;
        QWidget* c = form.control(f.field);
        if (auto* e = qobject_cast<QLineEdit*>(c)) {
            // Text stays selectable when locked, because line edits and memos turn read-only and
            // are not disabled.
            e->setReadOnly(!editable);
        } else if (auto* m = qobject_cast<DBMemo*>(c)) {
            m->setReadOnly(!editable);
        } else if (qobject_cast<DBComboBox*>(c) || qobject_cast<DBCheckBox*>(c)) {
            // Combo and check boxes have no read-only switch here, so they are disabled. This also
            // enables boxes that depend on another field; a caller with such a box has to set it
            // again afterwards.
            c->setEnabled(editable);
        } else {
            // Controls of other kinds, and a missing one, are left untouched; the palette lines
            // below need a valid control.
            continue;
        }
        QPalette p = c->palette();
        p.setColor(QPalette::Base, colour);
        c->setPalette(p);
    }
}

// Turns typed text into capitals as it is entered. textEdited does not fire for setText, so the
// handler does not call itself.
QLineEdit* UpperCaseEdit(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        // Text already in capitals is left alone, since setText would clear the undo history for
        // nothing.
        if (t == t.toUpper()) return;
        const int at = edit->cursorPosition();
        edit->setText(t.toUpper());
        // setText moves the cursor to the end; without this line a letter typed in the middle
        // would throw the user out of place.
        edit->setCursorPosition(at);
    });
    return edit;
}

// Names whose control is not a line edit are passed over, so a field may become a combo box
// without a change here.
void UpperCaseFields(DocumentForm& form, const QStringList& fields) {
    for (const QString& f : fields)
        if (auto* e = qobject_cast<QLineEdit*>(form.control(f))) UpperCaseEdit(e);
}

void SetBrandAndSeriesLists(DocumentForm& form) {
    SetPickList(qobject_cast<DBComboBox*>(form.control(QStringLiteral("cp"))), [] { return EscList("brands"); }, true,
                false);
    DocumentForm* f = &form;
    // The brand is read each time the list is asked for, so the series follow the brand chosen
    // last; without a brand all series are offered. The function keeps a pointer to the form,
    // which is fine as long as the box belongs to that form.
    SetPickList(qobject_cast<DBComboBox*>(form.control(QStringLiteral("cx1"))), [f] {
        const QString brand = EscText(f->master(), "cp");
        return brand.isEmpty() ? EscList("all_series") : EscList("brand_series", {{QStringLiteral("pp"), brand}});
    }, true, false);
}

// Adds a row with the photo on the left and its buttons at the lower edge, and returns the label
// for the caller to fill. The form owns the label and, through its body layout, the row.
QLabel* AddPhotoBox(DocumentForm& form, const QSize& size, const QList<QAction*>& menu,
                    const QList<FormAction*>& buttons) {
    auto* row = new QHBoxLayout;
    auto* photo = new QLabel(&form);
    photo->setObjectName(QStringLiteral("Photo"));
    photo->setFrameShape(QFrame::Box);
    photo->setFixedSize(size);
    photo->setScaledContents(true);
    // With this policy the label shows its own actions as the context menu, so addActions below is
    // all the menu needs.
    photo->setContextMenuPolicy(Qt::ActionsContextMenu);
    photo->addActions(menu);
    row->addWidget(photo);
    for (FormAction* b : buttons)
        row->addWidget(b->makeButton(&form), 0, Qt::AlignBottom);
    row->addStretch(1);
    form.bodyLayout()->addLayout(row);
    return photo;
}

// Returns a widget without a parent, which the caller has to place in a layout or delete. The two
// date boxes belong to it, and from and to point to them only while it lives.
QWidget* UsedCarDateRange(DBDateEdit*& from, DBDateEdit*& to, QWidget* lead) {
    auto* dates = new QWidget;
    auto* row = new QHBoxLayout(dates);
    row->setContentsMargins(0, 0, 0, 0);
    from = new DBDateEdit;
    from->setObjectName(QStringLiteral("FromDate"));
    to = new DBDateEdit;
    to->setObjectName(QStringLiteral("ToDate"));
    if (lead) row->addWidget(lead);
    row->addWidget(from);
    row->addWidget(new QLabel(S("至")));
    row->addWidget(to);
    return dates;
}

// Presets the search to the current month by the server's date and runs it: "20240517" gives
// 20240501 to 20240517. Both dates have to be set before run(), which searches with what the boxes
// hold.
void OpenUsedCarList(DBDateEdit* from, DBDateEdit* to, FormAction* search) {
    EnsureHeadOfficeLink();
    QString date, time;
    GetServerDate(&date, &time);
    from->setValue(date.left(6) + QStringLiteral("01"));
    to->setValue(date);
    search->run();
}

// Does nothing when there is no main frame or the list is not open. RunSearch is called by name,
// so it has to stay invokable in the list's class; a renamed one is noticed only at run time.
void SearchOpenList(const QString& formName) {
    if (MainFrame* frame = MainFrame::instance())
        if (WorkForm* list = frame->FindForm(formName)) QMetaObject::invokeMethod(list, "RunSearch");
}

// For forms that use the platform's save: required values, question and messages in one call. The
// sales contract has its own saveClick and does not come through here.
void DeclareUsedCarSave(DocumentForm& form, const QVector<RequiredValue>& required) {
    form.addRequiredValues(required);
    form.setSaveQuestion({.text = S("你确定要保存吗？")});
    form.setNothingToSaveWords({.text = S("无需要保存的记录信息！"), .afterPost = true});
    form.setSaveWords({.failed = S("保存失败！")});
}

void TellUsedCarSaveFailed() {
    MessageBox(FailureWords(S("保存失败！")), S("提示"), MsgIcon::Information);
}

// Sale-side fields end in 1 beside their purchase-side twins, such as kh_mc1 and kh_mc. Some pairs
// share one caption, so a list showing both sides has two equal headings.
QVector<GridColumn> UsedCarDealColumns(const QStringList& fields) {
    static const Captions own = captions(
        {{"zt", "收购状态"},     {"zt1", "销售状态"},   {"cwzt", "财务状态"},   {"zyh", "流水号"},
         {"bj", "采购价"},       {"zgpmj", "中古拍卖价"}, {"cjj", "成交价"},    {"dcml", "单车利润"},
         {"khlx", "客户类型"},   {"qdkh", "渠道客户"},  {"xsy1", "销售员"},     {"xsfx", "销售方向"},
         {"xslx", "销售类型"},   {"kh_zyh1", "客户号"}, {"kh_mc1", "客户名称"}, {"kh_sfzh1", "身份证号"},
         {"kh_memo1", "客户备注"}, {"kh_address1", "客户地址"}, {"kh_xb1", "性别"}, {"kh_lxr1", "联系人"},
         {"kh_lxdh1", "联系手机"}, {"kh_dh1", "客户电话"}, {"xjsj1", "建档日期"}, {"xjczy1", "经办人"},
         {"memo1", "备注"},      {"kh_mc", "客户名称"}, {"xjsj", "建单时间"},   {"fy", "费用"},
         {"rzj", "入账价"},      {"pmj", "拍卖价"},     {"xjrmc", "建单人"},   {"xsymc", "收购员"},
         {"memo", "备注"},       {"kh_dh", "客户电话"}, {"kh_xb", "性别"},     {"kh_sfzh", "身份证号"},
         {"kh_lxr", "联系人"},   {"kh_lxdh", "联系手机"}, {"kh_address", "客户地址"}, {"kh_memo", "客户备注"}});
    return columnsOf(fields, own);
}

// Makes both stock datasets show the stock-in time in readable form; the stored value stays as it
// is.
void ShowStockInTimes() {
    for (ClientDataSet* ds : {dm2->cds_esc_clkc, dm2->cds_esc_clmxzk})
        AttachCodeDecoder(*ds, QStringLiteral("rksj"), [](const QString& code, const RowReader&) {
            // A car entered straight into stock has its stock-in day only.
            const QDateTime t = QDateTime::fromString(code.trimmed(), QStringLiteral("yyyyMMddHHmmss"));
            if (t.isValid()) return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDate day = QDate::fromString(code.trimmed(), QStringLiteral("yyyyMMdd"));
            return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) : code;
        });
}

QVector<GridColumn> UsedCarStockColumns(const QStringList& fields) {
    static const Captions own = captions({{"rksj", "入库时间"}, {"zt", "状态"}, {"dd_zyh", "收购单号"},
                                          {"sfdy", "是否抵押"}, {"fqfk", "分期付付款"}, {"bj", "报价"}});
    return columnsOf(fields, own);
}

// Two layouts from one list: the plain one for the buyer picker, and one with the state right
// after the number.
QVector<GridColumn> UsedCarBuyerColumns(bool stateSecond) {
    QVector<GridColumn> c = EscColumns(
        {{"zyh", "流水号"},    {"khdw", "客户名称"}, {"xh", "欲购车型"},   {"ys", "颜色"},
         {"khlb", "客户级别"}, {"gcyq", "购车预期"}, {"jqrq", "接洽日期"}, {"czy", "销售员"},
         {"gjcs", "跟进次数"}, {"zhjg", "状态"},     {"qrr", "审核人"},    {"qrsj", "审核时间"},
         {"lxr", "联系人"},    {"lxdh", "联系电话"}, {"qh", "电话区号"},   {"dh", "客户电话"},
         {"dz", "地址"},       {"yb", "邮编"},       {"sfzh", "身份证号"}, {"email", "电子邮箱"},
         {"gcyt", "购车用途"}, {"lffs", "来访方式"}, {"xxly", "信息来源"}, {"gcxz", "购车性质"},
         {"ysyx", "原始印象"}, {"pjyq", "评价要求"}, {"bz", "备注"},       {"fgsh", "销售网点"}});
    if (stateSecond) {
        // The positions count from 0 and depend on the list above. Index 9 is zhjg; moved to 1 it
        // pushes khdw to 2 and xh to 3, so c[3] renames the model column. A column added before
        // these shifts all three numbers.
        const GridColumn state = c.takeAt(9);
        c.insert(1, state);
        c[3].caption = S("型号");
    }
    return c;
}

const QStringList& UsedCarSaleFields() {
    static const QStringList f{"zyh1",     "kh_zyh1", "xjsj1",       "kh_mc1",   "kh_dh1", "kh_xb1",
                               "kh_lxdh1", "kh_lxr1", "kh_sfzh1",    "kh_address1", "kh_memo1", "xjczy1",
                               "xsy1",     "qdkh",    "sglx",        "memo1"};
    return f;
}

// Without an answer the result is "0", the dealer approves itself. An answer other than "0" or "1"
// keeps the value the caller already had.
QString ReadHeadOfficeApproval(const QString& current) {
    PrivateQuery q;
    if (!q.open(EscSaleSql("head_office_approval"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}}))
        return QStringLiteral("0");
    const QString value = q.text(QStringLiteral("mc"));
    return value == QLatin1String("0") || value == QLatin1String("1") ? value : current;
}

// Fills the dataset behind the car picker. The result is not passed on, so a dealer without stock
// gets no message from here.
void LoadCarsForSale() {
    OpenWith(*dm2->cds_esc_clkc, EscSaleSql("stock_for_sale"), {{QStringLiteral("jxsh"), DealerCode.trimmed()}});
}

// Copies the current prospect into the sale side of the deal; the prospect's number goes to
// kh_zyh1, not to the deal's own number. It does nothing when there is no current buyer or the
// deal is closed.
void CopyBuyerProspect(ClientDataSet* deal) {
    ClientDataSet* buyer = dm2->cds_esc_gkjd;
    if (!buyer->Active() || buyer->IsEmpty() || !deal->Active()) return;
    // The deal is left in edit state, unposted, so the copied values can still be changed and are
    // posted by the next save.
    if (deal->State() == dsBrowse) deal->Edit();
    const std::pair<const char*, const char*> copies[] = {
        {"zyh", "kh_zyh1"}, {"dz", "kh_address1"}, {"bz", "kh_memo1"}, {"lxr", "kh_lxr1"}, {"lxdh", "kh_lxdh1"},
        {"sfzh", "kh_sfzh1"}, {"khdw", "kh_mc1"}, {"dh", "kh_dh1"}, {"xb", "kh_xb1"}};
    for (const auto& [from, to] : copies)
        EscPut(deal, to, EscText(buyer, from));
}

namespace {

// The changed values of the current row of a dataset read from the server (all values of an
// inserted row), blobs left out.
QJsonObject changedValues(ClientDataSet& ds) {
    const bool inserted = ds.GetUpdateStatus() == UpdateStatus::usInserted;
    QJsonObject row;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const Field& f = ds.Fields(i);
        if (f.Kind() != FieldKind::Data || f.DataType() == FieldType::Blob) continue;
        const QVariant v = f.Value();
        // A new row sends each value it holds. A read row also sends a value that was emptied, as
        // JSON null, so that the server can tell "cleared" from "unchanged".
        if (inserted ? v.isNull() : v == f.OldValue()) continue;
        row.insert(f.FieldName().toLower(), QJsonValue::fromVariant(v));
    }
    return row;
}

QString compact(const QJsonObject& doc) {
    return QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact));
}

} // namespace

// Sends the current deal and returns the number the server answers with, which may be new for a
// deal that had none. The caller drops the local changes afterwards, so that a failed call leaves
// them for another try.
QString SaveUsedCarSale(const QString& action, const QString& release) {
    ClientDataSet* deal = dm2->cds_esc_jy;
    // Posting comes first: the update status and the changes below have to describe the finished
    // row.
    if (deal->State() != dsBrowse) deal->Post();
    // A deal read from the server sends what changed; a new one everything it holds.
    const bool inserted = deal->GetUpdateStatus() == UpdateStatus::usInserted;
    const QJsonObject row = changedValues(*deal);
    // The sale's state as it was read: a deal sold or moved on meanwhile is refused.
    const QString from = inserted ? QString() : deal->FieldByName(QStringLiteral("zt1")).OldValue().toString().trimmed();
    const QJsonObject doc{{QStringLiteral("jxsh"), EscText(deal, "jxsh")},
                          {QStringLiteral("from"), from},
                          {QStringLiteral("zyh"), EscText(deal, "zyh")},
                          {QStringLiteral("dph"), EscText(deal, "dph")},
                          {QStringLiteral("action"), action},
                          {QStringLiteral("release"), release.trimmed()},
                          {QStringLiteral("row"), row}};
    HeadOfficeQuery q;
    q.open(EscSaleSql("deal_save"), {{QStringLiteral("doc"), compact(doc)}});
    return q.text(QStringLiteral("zyh"));
}

// Turns the whole change log into a list, one entry per changed row, where changedValues covers
// the current row only. keyFields has to be given in lower case, as the names are lowered before
// they are compared.
QJsonArray KeyedChanges(ClientDataSet& ds, const QStringList& keyFields) {
    if (ds.State() != dsBrowse) ds.Post();
    const DeltaPacket delta = ds.Delta();
    QJsonArray out;
    for (const RowChange& change : delta.changes) {
        QJsonObject key, row;
        for (int i = 0; i < delta.fields.size(); ++i) {
            const FieldDef& f = delta.fields[i];
            const QString name = f.name.toLower();
            // The key is taken from the old values, so a row whose key was edited is still found:
            // fyxm changed from A to B gives key A and row B. An insert has no earlier row and its
            // key stays empty.
            if (change.kind != RowChange::Insert && keyFields.contains(name))
                key.insert(name, QJsonValue::fromVariant(change.oldValues.value(i)));
            // A deleted row needs its key only, so its row part stays empty.
            if (change.kind == RowChange::Delete || f.type == FieldType::Blob) continue;
            // The list of change marks may be shorter than the field list; a field beyond its end
            // counts as unchanged.
            if (i < change.changed.size() && change.changed[i])
                row.insert(name, QJsonValue::fromVariant(change.newValues.value(i)));
        }
        const char* kind = change.kind == RowChange::Insert ? "insert"
                           : change.kind == RowChange::Delete ? "delete"
                                                              : "update";
        out.append(QJsonObject{{QStringLiteral("kind"), QLatin1String(kind)},
                               {QStringLiteral("key"), key},
                               {QStringLiteral("row"), row}});
    }
    return out;
}

// Sends all cost changes of one car in a single document and returns the fy of the server's
// answer.
double SaveUsedCarCosts(ClientDataSet& costs, const QString& jxsh, const QString& dph, const QString& zyh) {
    const QJsonObject doc{{QStringLiteral("jxsh"), jxsh},
                          {QStringLiteral("dph"), dph},
                          {QStringLiteral("zyh"), zyh},
                          {QStringLiteral("changes"), KeyedChanges(costs, {"jxsh", "dph", "fyxm"})}};
    HeadOfficeQuery q;
    q.open(EscSaleSql("costs_save"), {{QStringLiteral("doc"), compact(doc)}});
    const double fy = q->FieldByName(QStringLiteral("fy")).AsFloat();
    // Only after the answer is in do the changes become the new base, so the next call sends just
    // what came later. When the call throws, the log stays and can be sent again.
    costs.MergeChangeLog();
    return fy;
}

// Sends the current stock row with its keys and changes; action tells the server which movement is
// meant.
void MoveUsedCarStock(const QString& action) {
    ClientDataSet* stock = dm2->cds_esc_clkc;
    if (stock->State() != dsBrowse) stock->Post();
    QJsonObject doc{{QStringLiteral("jxsh"), EscText(stock, "jxsh")},
                    {QStringLiteral("dph"), EscText(stock, "dph")},
                    {QStringLiteral("rksj"), EscText(stock, "rksj")},
                    {QStringLiteral("action"), action},
                    {QStringLiteral("row"), changedValues(*stock)}};
    const Field& pic = stock->FieldByName(QStringLiteral("pic"));
    // changedValues leaves blobs out, so the picture travels apart from the row as base64 text,
    // and only when it was changed and is not empty.
    if (pic.Value() != pic.OldValue() && !pic.Value().toByteArray().isEmpty())
        doc.insert(QStringLiteral("pic"), QString::fromLatin1(pic.Value().toByteArray().toBase64()));
    HeadOfficeQuery q;
    ExecuteWith(q.ds(), EscSaleSql("stock_in"), {{QStringLiteral("doc"), compact(doc)}});
    // The server has written the values by now; left in the change log they would go out a second
    // time.
    stock->CancelUpdates();
}

// Reads a picture file into jpeg. JPEG files are taken byte for byte, bitmaps are converted. False
// means only that the file was too large and the user was told; a missing, unreadable or other
// file returns true with jpeg empty, so callers have to test for that.
bool UsedCarPhotoOfFile(const QString& file, QByteArray* jpeg, bool limitSize) {
    const QFileInfo info(file);
    const QString suffix = info.suffix().toUpper();
    const bool isJpeg = suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG");
    const bool isBitmap = suffix == QLatin1String("BMP");
    if (limitSize && info.exists()) {
        // The limits apply to the file as it lies on disk, before any conversion. 51200 is 50 ×
        // 1024 and still passes; one byte more is refused.
        if (isJpeg && info.size() > 51200) {
            MessageBox(S("选中的JPG文件大于50K，请处理后再上传。             "), S("警告信息"), MsgIcon::Warning);
            return false;
        }
        if (isBitmap && info.size() > 2048000) {
            MessageBox(S("选中的BMP文件大于2M，请处理后再上传。             "), S("警告信息"), MsgIcon::Warning);
            return false;
        }
    }
    jpeg->clear();
    if (isJpeg) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly)) *jpeg = in.readAll();
    } else if (isBitmap) {
        QImage image;
        if (image.load(file)) {
            QBuffer out(jpeg);
            out.open(QIODevice::WriteOnly);
            image.save(&out, "JPEG");
        }
    }
    return true;
}

// Shows the picture and puts the same bytes into the dataset. They are posted locally and reach
// the server with the next save of the row.
void SetUsedCarPhoto(ClientDataSet* ds, QLabel* photo, const QByteArray& jpeg) {
    QImage image;
    image.loadFromData(jpeg, "JPEG");
    photo->setPixmap(QPixmap::fromImage(image));
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("pic")).SetValue(jpeg);
    ds->Post();
}

void ClearUsedCarPhoto(ClientDataSet* ds, QLabel* photo) {
    if (!ds->Active()) return;
    if (ds->State() == dsBrowse) ds->Edit();
    // The field gets kClearedPicture instead of null, so the clearing shows up as a changed value.
    ds->FieldByName(QStringLiteral("pic")).SetValue(QByteArray(kClearedPicture));
    photo->clear();
    ds->Post();
}

// Enters a car straight into stock from the deal row and returns the deal number given by the
// server. The dealer and operator come from the session, not from the row. The change log is left
// as it is, for the caller to clear.
QString EnterUsedCarStock() {
    ClientDataSet* deal = dm2->cds_esc_jy;
    if (deal->State() != dsBrowse) deal->Post();
    QJsonObject doc{{QStringLiteral("jxsh"), DealerCode.trimmed()},
                    {QStringLiteral("operator"), OperatorName},
                    {QStringLiteral("row"), changedValues(*deal)}};
    const QByteArray pic = deal->FieldByName(QStringLiteral("pic")).Value().toByteArray();
    if (!pic.isEmpty()) doc.insert(QStringLiteral("pic"), QString::fromLatin1(pic.toBase64()));
    HeadOfficeQuery q;
    q.open(EscSaleSql("direct_entry"), {{QStringLiteral("doc"), compact(doc)}});
    return q.text(QStringLiteral("zyh"));
}

// Tests whether the text begins with a real calendar day. "20240517093005" passes on its first
// eight digits, "20240230" fails because there is no such day, and an empty text fails on its
// length.
bool IsStockInDay(const QString& rksj) {
    const QString day = rksj.trimmed().left(8);
    for (QChar c : day)
        if (!c.isDigit()) return false;
    return day.size() == 8 && QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid();
}

// Runs one of the state statements for the current deal. params is a copy, so adding the two keys
// does not reach the caller's list. True means at least one row changed; false is how the callers
// learn that the sale is no longer in the state they saw.
bool ChangeUsedCarSale(const char* statement, Params params) {
    ClientDataSet* deal = dm2->cds_esc_jy;
    params.append({QStringLiteral("jxsh"), EscText(deal, "jxsh")});
    params.append({QStringLiteral("zyh"), EscText(deal, "zyh")});
    HeadOfficeQuery q;
    return ExecuteWith(q.ds(), EscSaleSql(statement), ParamsUsedBy(EscSaleSql(statement), params)) > 0;
}

} // namespace tarvik

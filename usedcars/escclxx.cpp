/*
 * Builds the editor for one used car on top of a document form and carries its changes along two
 * separate routes. Field edits go through the inherited save, which calls back into beforeApply
 * and afterSave; taking the car into stock or revoking that goes through MoveUsedCarStock and
 * bypasses the save. Both routes finish by dropping what the dataset's change log still holds and
 * having the open stock list search again. Two buttons double as form state: in_btn decides
 * whether the stock-in time may still change, save_btn whether the photo window opens for editing.
 * The dataset must stand on the wanted car before the form is shown, because firstShown reads the
 * current row.
 */
#include "usedcars/escclxx.h"

#include "core/datam2.h"
#include "core/formparts.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/storedpicture.h"
#include "platform/ui/workforms.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escparts.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDate>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace tarvik {


// The dataset is shared with the opener, not copied, so an edit here changes the very row the
// opener positioned. buildFields has to run in the constructor because the opener switches the
// controls to read-only before the form is shown.
TForm_esc_clxx::TForm_esc_clxx(ClientDataSet* cars, QWidget* parent) : DocumentForm(cars, parent) {
    setObjectName(QStringLiteral("esc_clxx"));
    setWindowTitle(S("二手车车辆信息"));
    buildFields();
    // These six columns are the ones marked required in buildFields. The mark and this check are
    // declared separately, so a change to one list needs the same change in the other.
    DeclareUsedCarSave(*this, {{"dph", "底盘号不能为空！"},
                               {"cm", "车名不能为空！"},
                               {"pl", "排量不能为空！"},
                               {"ys", "车辆颜色不能为空！"},
                               {"cllb", "车辆类别称不能为空！"},
                               {"bslx", "变速类别称不能为空！"}});
    // Returns the action it has named, so that creating, naming and storing a button fit in one
    // expression.
    auto named = [](FormAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    edit_btn = named(addAction({.caption = S("编辑")}, [this] { editClick(); }), "edit_btn");
    save_btn = named(addAction({.caption = S("保存")}, [this] { saveClick(); }), "save_btn");
    in_btn = named(addAction({.caption = S("入库")}, [this] { stockInClick(); }), "in_btn");
    out_btn = named(addAction({.caption = S("撤销入库")}, [this] { stockOutClick(); }), "out_btn");
    close_btn = named(addAction({.caption = S("关闭")}, [this] { close(); }), "close_btn");
}

// The order of the addField calls is the order on screen, four to a row. Whatever looks a control
// up by its field name, such as the picker placed beside rksj, has to come after the call that
// adds that field.
void TForm_esc_clxx::buildFields() {
    setFieldsPerRow(4);
    addField({.field = "dd_zyh", .label = S("收购单号"), .readOnly = true});
    addField({.field = "kh_zyh", .label = S("客户接待号"), .readOnly = true});
    addField({.field = "rksj", .label = S("入库日期"), .readOnly = true});
    addField({.field = "sglx", .label = S("收购类型"), .readOnly = true});
    addField({.field = "dph", .label = S("底盘号"), .required = true});
    addField({.field = "cm", .label = S("车名"), .required = true});
    addField({.field = "cp", .label = S("厂牌"), .editor = Editor::Combo});
    addField({.field = "cx1", .label = S("车系"), .editor = Editor::Combo});
    addField({.field = "cx", .label = S("车型")});
    addField({.field = "ks", .label = S("款式")});
    addField({.field = "pl", .label = S("排量"), .required = true});
    addField({.field = "ys", .label = S("颜色"), .required = true,
              .codes = {S("红色"), S("黑色"), S("白色"), S("橙色"), S("蓝色"), S("绿色"), S("紫色")}});
    addField({.field = "nsys", .label = S("内饰颜色")});
    addField({.field = "cllb",
              .label = S("车辆类别"),
              .required = true,
              .codes = {QStringLiteral("SUV"), QStringLiteral("MPV"), S("面包车"), S("小轿车"), S("小客车"), S("小货车"),
                        S("越野车"), S("旅行车"), S("跑车"), S("大客车"), S("大货车"), S("重型卡车"), S("商用车"),
                        S("皮卡"), S("轻型卡车"), S("中型卡车"), S("微型车")}});
    addField({.field = "cd", .label = S("产地"), .codes = {S("国产"), S("进口")}});
    addField({.field = "bslx",
              .label = S("变速类型"),
              .required = true,
              .codes = {S("手动"), S("自动"), QStringLiteral("MT"), QStringLiteral("AT"), QStringLiteral("A/MT")}});
    addField({.field = "ll", .label = S("燃料"), .codes = {S("汽油"), S("柴油"), S("天然气")}});
    addField({.field = "fdjlx", .label = S("发动机类型")});
    addField({.field = "fdjh", .label = S("发动机号")});
    addField({.field = "cph", .label = S("车牌号")});
    addField({.field = "xslc", .label = S("行驶里程")});
    addField({.field = "ck", .label = S("车况评分")});
    addField({.field = "cjqk", .label = S("车检情况")});
    addField({.field = "qtzz", .label = S("其它装置")});
    addField({.field = "yyt", .label = S("原用途"), .codes = {S("家庭使用"), S("单位使用"), S("营运"), S("其他")}});
    addField({.field = "syxz", .label = S("使用性质")});
    addField({.field = "zscs", .label = S("转手次数")});
    addField({.field = "xsz", .label = S("行驶证")});
    addField({.field = "sfdy", .label = S("是否抵押"), .editor = Editor::Check});
    addField({.field = "fqfk", .label = S("分期付款"), .editor = Editor::Check});
    addField({.field = "ifjqx", .label = S("交强险"), .editor = Editor::Check});
    addField({.field = "ifsyx", .label = S("商业险"), .editor = Editor::Check});
    addField({.field = "ylqx", .label = S("交强险期限")});
    addField({.field = "byqx", .label = S("商业险期限")});
    addField({.field = "tcdd", .label = S("停车地点"), .codes = {S("在厂"), S("不在厂")}});
    addField({.field = "cqzl", .label = S("车漆种类")});
    addField({.field = "zzs", .label = S("制造商")});
    addField({.field = "ssdq", .label = S("所属地区")});
    addField({.field = "sg", .label = S("事故")});
    addField({.field = "gcrq", .label = S("购车日期")});
    addField({.field = "scrq", .label = S("生产日期")});
    addField({.field = "sdrq", .label = S("首登日期")});
    addField({.field = "scpgrq", .label = S("首次评估日期")});
    addField({.field = "mcpgrq", .label = S("末次评估日期")});
    addField({.field = "jhgcrq", .label = S("计划购车日期")});
    addField({.field = "jhscrq", .label = S("计划售车日期")});
    addField({.field = "bj", .label = S("报价")});
    addField({.field = "ygj", .label = S("原购价")});
    addField({.field = "scj", .label = S("现市场价")});
    addField({.field = "pgj", .label = S("评估价")});
    addField({.field = "dj", .label = S("底价")});

    // The rksj field itself is read-only; this picker is how the user changes it.
    // stockInTimeChosen writes the choice back as fourteen digits, for example 2024-03-05 08:30:00
    // as 20240305083000.
    rksjPicker = new QDateTimeEdit(this);
    rksjPicker->setObjectName(QStringLiteral("rksjPicker"));
    rksjPicker->setCalendarPopup(true);
    rksjPicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    PutBesideControl(control(QStringLiteral("rksj")), rksjPicker);
    // Qt emits this signal for changes made by code as well as by the user, which is why
    // firstShown blocks it while it sets the picker.
    connect(rksjPicker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& when) { RunGuarded([this, when] { stockInTimeChosen(when); }); });

    // The photo with its menu; more photos beside it.
    choose_pic = new FormAction({.caption = S("选择图片")}, [this] { choosePicture(); }, this);
    clear_pic = new FormAction({.caption = S("清除图片")}, [this] { clearPicture(); }, this);
    photos_btn = new FormAction({.caption = S("更多照片")}, [this] { photosClick(); }, this);
    photos_btn->setObjectName(QStringLiteral("photos_btn"));
    Photo = AddPhotoBox(*this, QSize(240, 180), {choose_pic, clear_pic}, {photos_btn});
    UpperCaseFields(*this, {"dph", "cm", "cx1", "cx", "ks", "nsys", "cqzl", "pl", "fdjlx", "cph", "syxz", "zzs", "ssdq", "sg"});
    SetBrandAndSeriesLists(*this);
}

QString TForm_esc_clxx::text(const char* field) const {
    return EscText(master(), field);
}

void TForm_esc_clxx::SetControlsEditable(bool editable, const QColor& colour) {
    SetDocumentEditable(*this, editable, colour, {});
}

// Brings the parts that are not bound to a field, namely the photo, the picker and the two stock
// buttons, in line with the current row.
void TForm_esc_clxx::firstShown() {
    RunGuarded([this] {
        control(QStringLiteral("cm"))->setFocus();
        Photo->clear();
        // A zt of "0" is a car not yet in stock. The two buttons are exact opposites: any other
        // value, an empty one included, leaves only the revocation open.
        const bool notIn = text("zt") == QLatin1String("0");
        in_btn->setEnabled(notIn);
        out_btn->setEnabled(!notIn);
        // in_btn may just have been enabled, so without the blocker setting the picker would run
        // stockInTimeChosen and write a time into the row merely because the form was opened.
        const QSignalBlocker quiet(rksjPicker);
        // The format needs the full fourteen digits. An empty or shorter value gives an invalid
        // time and the picker then shows the present moment; the row keeps its stored value until
        // the user picks a time.
        const QDateTime stored = QDateTime::fromString(text("rksj"), QStringLiteral("yyyyMMddHHmmss"));
        rksjPicker->setDateTime(stored.isValid() ? stored : QDateTime::currentDateTime());
        showPicture();
    });
}

// The box is cleared when the row has no picture, so an image shown earlier cannot stay beside a
// car it does not belong to.
void TForm_esc_clxx::showPicture() {
    const QVariant stored = master()->FieldByName(QStringLiteral("pic")).Value();
    if (!HasStoredPicture(stored)) {
        Photo->clear();
        return;
    }
    Photo->setPixmap(QPixmap::fromImage(StoredPicture(stored)));
}

// 编辑 and 保存 swap their enabled states here. An enabled save_btn therefore means editing mode, and
// photosClick relies on that.
void TForm_esc_clxx::editClick() {
    SetControlsEditable(true, palette().color(QPalette::Base));
    edit_btn->setEnabled(false);
    save_btn->setEnabled(true);
}

// The time can be changed only while the car is not in stock, judged by in_btn. The post puts the
// time into the local row, where stockInClick checks it; nothing is sent to the server at this
// point.
void TForm_esc_clxx::stockInTimeChosen(const QDateTime& when) {
    if (!in_btn->isEnabled()) return;
    ClientDataSet* ds = master();
    if (!ds->Active() || ds->IsEmpty()) return;
    // A row already being edited is left in that state, and the post below then takes its other
    // pending edits along with the time.
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QStringLiteral("rksj")).SetAsString(when.toString(QStringLiteral("yyyyMMddHHmmss")));
    ds->Post();
}

// The platform save: the checks, "你确定要保存吗？", the post, "无需要保存的记录信息！" or the apply
// ("保存失败！"), then "保存成功！", the stock list searched again and the form closed.
void TForm_esc_clxx::saveClick() {
    ClientDataSet* ds = master();
    // Without a row the click does nothing. Otherwise the inherited save takes over and reaches
    // the two overrides below.
    if (ds->Active() && !ds->IsEmpty()) save();
}

// A row still in edit is posted first, so that the last typed values are in the change log when it
// is applied. If the post fails, the error is logged and told, and stopSave() is called so that
// the save does not go on.
void TForm_esc_clxx::beforeApply() {
    try {
        if (master()->State() != dsBrowse) master()->Post();
    } catch (const Error&) {
        LogCaught();
        TellUsedCarSaveFailed();
        stopSave();
    }
}

// The change log is emptied before the list searches again, so the new search does not meet
// leftover changes in the dataset that both forms share.
void TForm_esc_clxx::afterSave() {
    MessageBox(S("保存成功！"), S("提示"), MsgIcon::Information);
    master()->CancelUpdates();
    SearchOpenList(QStringLiteral("esc_clkc_f"));
}

// The date is checked before the question is asked, so the user never confirms a stock-in that
// would then be turned down for its date.
void TForm_esc_clxx::stockInClick() {
    // The stock-in day as eight digits, whatever the workstation's date settings.
    if (!IsStockInDay(text("rksj"))) {
        MessageBox(S("入库日期格式错误！"), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("你确定要入库吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    try {
        // Failure arrives as an exception; a normal return means success. On failure the form
        // stays open with the row as it was, so the user can correct it and try again.
        MoveUsedCarStock(QStringLiteral("in"));
    } catch (const Error& e) {
        LogCaught();
        // When RefusalTold returns false, the error's own text is shown here. The general failure
        // line follows in either case, so the reason comes before the result.
        if (!RefusalTold(e))
            MessageBox(e.message(), S("提示"), MsgIcon::Warning); // a refusal: told as received
        MessageBox(S("入库失败！"), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("入库成功！"), S("提示"), MsgIcon::Information);
    afterChange();
}

// Runs like stockInClick but without a date check.
void TForm_esc_clxx::stockOutClick() {
    if (MessageBox(S("你确定要撤销入库吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    try {
        MoveUsedCarStock(QStringLiteral("out"));
    } catch (const Error& e) {
        LogCaught();
        if (!RefusalTold(e))
            MessageBox(e.message(), S("提示"), MsgIcon::Warning); // a refusal: told as received
        MessageBox(S("撤销入库失败！"), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("撤销入库成功！"), S("提示"), MsgIcon::Information);
    afterChange();
}

void TForm_esc_clxx::choosePicture() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    const QString file = OpenFileDialog(S("图片文件|*.jpg;*.jpeg;*.bmp"));
    // An empty name means the dialog was cancelled; the present photo stays.
    if (file.isEmpty()) return;
    QByteArray jpeg;
    UsedCarPhotoOfFile(file, &jpeg, false);
    // The dataset and the photo box are handed over together, so that the stored picture and the
    // one on screen change in one call.
    SetUsedCarPhoto(ds, Photo, jpeg);
}

void TForm_esc_clxx::clearPicture() {
    ClearUsedCarPhoto(master(), Photo);
}

// The photo form is created by its class name and gets its input as string properties. Before 编辑
// is pressed save_btn is disabled, so the flag is "N"; afterwards it is "Y".
void TForm_esc_clxx::photosClick() {
    ShowFormModal({.className = QLatin1String(kUsedCarPhotos),
                   .properties = {{QStringLiteral("PhotoEditFlag"),
                                   save_btn->isEnabled() ? QStringLiteral("Y") : QStringLiteral("N")},
                                  {QStringLiteral("PhotoDealNo"), text("dd_zyh")},
                                  {QStringLiteral("PhotoVin"), text("dph")}}});
}

// The server already holds the stock change when this runs. Local edits that were not saved before
// the move, a picked stock-in time included, are dropped, and the list reads the car afresh before
// the form closes.
void TForm_esc_clxx::afterChange() {
    master()->CancelUpdates();
    SearchOpenList(QStringLiteral("esc_clkc_f"));
    accept();
}

} // namespace tarvik

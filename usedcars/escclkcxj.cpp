/*
 * Runs a modal editor over one freshly appended row of the shared deal dataset and hands the
 * finished car to the server. OpenNew appends the row and its defaults, then the bound fields, the
 * date pickers and the photo actions all write into that same row. confirmClick checks the
 * required values, asks the head office about the VIN, puts the question and calls
 * EnterUsedCarStock. After success the local row is dropped and an open stock list is searched
 * again, so what is shown comes from the server and not from this row.
 */
#include "usedcars/escclkcxj.h"

#include "core/datam2.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "usedcars/escparts.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"

#include <QBuffer>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace tarvik {

// buildFields connects the pickers before confirm_btn exists, although dateChosen reads that
// button. This works because no picker date is set during construction, so the handler can't run
// until the constructor has finished.
Tesc_clkc_xj_f::Tesc_clkc_xj_f(ClientDataSet* deals, QWidget* parent) : DocumentForm(deals, parent) {
    setObjectName(QStringLiteral("esc_clkc_xj_f"));
    setWindowTitle(S("二手车库存新增"));
    // The new car goes to the server as one document of the direct entry's procedure.
    setStoredByProcedure(QStringLiteral("sp_esc_zjrk"));
    buildFields();
    confirm_btn = addAction({.caption = S("确认")}, [this] { confirmClick(); });
    confirm_btn->setObjectName(QStringLiteral("confirm_btn"));
    close_btn = addAction({.caption = S("关闭")}, [this] { close(); });
    close_btn->setObjectName(QStringLiteral("close_btn"));
}

void Tesc_clkc_xj_f::buildFields() {
    setFieldsPerRow(4);
    addField({.field = "cm", .label = S("车名")});
    addField({.field = "ys", .label = S("颜色"),
              .codes = {S("红色"), S("黑色"), S("白色"), S("橙色"), S("蓝色"), S("绿色"), S("紫色")}});
    addField({.field = "cllb",
              .label = S("车辆类别"),
              .codes = {QStringLiteral("SUV"), QStringLiteral("MPV"), S("面包车"), S("小轿车"), S("小客车"), S("小货车"),
                        S("越野车"), S("旅行车"), S("跑车"), S("大客车"), S("大货车"), S("重型卡车"), S("商用车"),
                        S("皮卡"), S("轻型卡车"), S("中型卡车"), S("微型车")}});
    addField({.field = "nsys", .label = S("内饰颜色")});
    addField({.field = "dph", .label = S("底盘号"), .required = true, .gbkWidth = 17});
    addField({.field = "bslx",
              .label = S("变速类型"),
              .codes = {S("手动"), S("自动"), QStringLiteral("MT"), QStringLiteral("AT"), QStringLiteral("A/MT")}});
    addField({.field = "pl", .label = S("排量")});
    addField({.field = "cqzl", .label = S("车漆种类")});
    addField({.field = "cp", .label = S("厂牌"), .editor = Editor::Combo});
    addField({.field = "cx1", .label = S("车系"), .editor = Editor::Combo});
    addField({.field = "ck", .label = S("车况评分")});
    addField({.field = "cd", .label = S("产地"), .codes = {S("国产"), S("进口")}});
    addField({.field = "cx", .label = S("车型")});
    addField({.field = "cph", .label = S("车牌号")});
    addField({.field = "cjqk", .label = S("车检情况")});
    addField({.field = "scrq", .label = S("生产日期"), .readOnly = true});
    addField({.field = "ks", .label = S("款式")});
    addField({.field = "qtzz", .label = S("其它装置")});
    addField({.field = "gcrq", .label = S("购车日期"), .readOnly = true});
    addField({.field = "fdjlx", .label = S("发动机类型")});
    addField({.field = "yyt", .label = S("原用途"), .codes = {S("家庭使用"), S("单位使用"), S("营运"), S("其他")}});
    addField({.field = "zscs", .label = S("转手次数")});
    addField({.field = "syxz", .label = S("使用性质")});
    addField({.field = "fdjh", .label = S("发动机号")});
    addField({.field = "xslc", .label = S("行驶里程")});
    addField({.field = "sfdy", .label = S("是否抵押"), .editor = Editor::Check});
    addField({.field = "fqfk", .label = S("分期付款"), .editor = Editor::Check});
    addField({.field = "zzs", .label = S("制造商")});
    addField({.field = "ll", .label = S("燃料"), .codes = {S("汽油"), S("柴油"), S("天然气")}});
    addField({.field = "xsz", .label = S("行驶证")});
    addField({.field = "tcdd", .label = S("停车地点"), .codes = {S("在厂"), S("不在厂")}});
    addField({.field = "sdrq", .label = S("首登日期"), .readOnly = true});
    addField({.field = "ylqx", .label = S("交强险期限")});
    addField({.field = "byqx", .label = S("商业险期限")});
    addField({.field = "ifjqx", .label = S("交强险"), .editor = Editor::Check});
    addField({.field = "ifsyx", .label = S("商业险"), .editor = Editor::Check});
    addField({.field = "kcrq", .label = S("入库日期"), .required = true, .readOnly = true});
    addField({.field = "ssdq", .label = S("所属地区")});
    addField({.field = "sg", .label = S("事故")});
    addField({.field = "scpgrq", .label = S("首次评估日期"), .readOnly = true});
    addField({.field = "mcpgrq", .label = S("末次评估日期"), .readOnly = true});
    addField({.field = "jhgcrq", .label = S("计划购车日期"), .readOnly = true});
    addField({.field = "jhscrq", .label = S("计划售车日期"), .readOnly = true});
    addField({.field = "bj", .label = S("采购价")});
    addField({.field = "ygj", .label = S("原购价")});
    addField({.field = "scj", .label = S("现市场新车价")});
    addField({.field = "pgj", .label = S("评估价")});
    addField({.field = "dj", .label = S("客户心理价")});

    // The eight date fields are read-only in the form, so their values come from the pickers
    // placed beside them. A new date field needs its addField call above and its name in this
    // list; control(field) must find the control already built. The object name is derived from
    // the field, for example kcrq gives kcrqPicker.
    for (const char* f : {"kcrq", "scrq", "sdrq", "jhscrq", "jhgcrq", "mcpgrq", "scpgrq", "gcrq"}) {
        auto* p = new QDateEdit(this);
        const QString field = QLatin1String(f);
        p->setObjectName(field + QStringLiteral("Picker"));
        p->setCalendarPopup(true);
        p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        PutBesideControl(control(field), p);
        // The field name is captured by value because the handler outlives this loop, and it is
        // what tells the one shared handler which column to write.
        connect(p, &QDateEdit::userDateChanged, this,
                [this, field](const QDate& d) { RunGuarded([this, field, d] { dateChosen(field, d); }); });
        Pickers << p;
    }
    UpperCaseFields(*this, {"dph", "cm", "cx1", "cx", "ks", "nsys", "cqzl", "pl", "fdjlx", "cph", "syxz", "zzs", "ssdq", "sg"});
    SetBrandAndSeriesLists(*this);
    // Without an active dataset, or when the file dialog is cancelled, the row and the shown
    // picture stay as they are. Both photo actions must exist before AddPhotoBox, which takes them
    // as arguments.
    choose_pic = new FormAction({.caption = S("选择图片")}, [this] {
        if (!master()->Active()) return;
        const QString file = OpenFileDialog(S("图片文件|*.jpg;*.jpeg;*.bmp"));
        if (!file.isEmpty()) choosePicture(file);
    }, this);
    clear_pic = new FormAction({.caption = S("清除图片")}, [this] { clearPicture(); }, this);
    Photo = AddPhotoBox(*this, QSize(240, 180), {choose_pic, clear_pic}, {});
}

QString Tesc_clkc_xj_f::text(const char* field) const {
    return EscText(master(), field);
}

// Works on dm2's shared dataset, not on one of its own. If it is closed it is opened first through
// "deal_none", since Append needs the columns; if it is already open it is used as it stands. The
// defaults go in before the form is built on the row, so the editor starts out with them.
int Tesc_clkc_xj_f::OpenNew(QWidget* parent) {
    ClientDataSet* ds = dm2->cds_esc_jy;
    if (!ds->Active()) OpenWith(*ds, EscSaleSql("deal_none"));
    ds->Append();
    EscPut(ds, "xjrmc", OperatorName.trimmed());
    // The four fields shown as check boxes start with an explicit "0", so a box the user never
    // touches still has a value in the row.
    for (const char* f : {"sfdy", "fqfk", "ifjqx", "ifsyx"})
        EscPut(ds, f, QStringLiteral("0"));
    const std::pair<const char*, const char*> defaults[] = {
        {"cd", "国产"}, {"cllb", "小轿车"}, {"bslx", "手动"}, {"yyt", "家庭使用"}, {"tcdd", "在厂"}};
    for (const auto& [field, value] : defaults)
        EscPut(ds, field, S(value));
    Tesc_clkc_xj_f form(ds, parent);
    // The enabled button is also the gate for the date pickers: dateChosen writes nothing while it
    // is disabled.
    form.confirm_btn->setEnabled(true);
    return ExecModal(form);
}

// The pickers show today, but their fields stay empty until a picker's date changes. The signal
// blocker is what keeps them apart: without it setDate would run dateChosen and write today into
// production, purchase and evaluation dates nobody entered.
void Tesc_clkc_xj_f::firstShown() {
    Photo->clear();
    for (QDateEdit* p : Pickers) {
        const QSignalBlocker quiet(p);
        p->setDate(QDate::currentDate());
    }
}

// Stores the date as eight digits without separators, so 5 March 2024 becomes "20240305", while
// the picker itself displays 2024-03-05. The first date finds the appended row still being
// inserted and needs no Edit; once Post has returned the dataset to browsing, the next date has to
// call Edit first.
void Tesc_clkc_xj_f::dateChosen(const QString& field, const QDate& date) {
    if (!confirm_btn->isEnabled()) return;
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(field).SetAsString(date.toString(QStringLiteral("yyyyMMdd")));
    ds->Post();
}

// The picture is converted into a local buffer first. If the file can't be used, the function
// returns before the row or the photo box is touched, so an earlier picture stays.
void Tesc_clkc_xj_f::choosePicture(const QString& file) {
    ClientDataSet* ds = master();
    QByteArray jpeg;
    if (!UsedCarPhotoOfFile(file, &jpeg, true)) return;
    SetUsedCarPhoto(ds, Photo, jpeg);
}

void Tesc_clkc_xj_f::clearPicture() {
    ClearUsedCarPhoto(master(), Photo);
}

// Not the platform save: it asks "你确定要保存吗？", then one procedure writes the deal and its stock row.
void Tesc_clkc_xj_f::confirmClick() {
    // Each early return below leaves the form open with the row intact, so the user can correct a
    // value and confirm again.
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // 1. - 3. The values each site requires, in their order.
    if (!RequiredValuesFilled(*this, QVector<RequiredValue>{{"dph", "底盘号不能为空！"}, {"kcrq", "库存日期不能为空！"}} +
                                         CurrentSiteProfile().usedStockRequired))
        return;
    // 4. - 5. The VIN rules, asked before the question and held again by the saving transaction.
    const Params vin{{QStringLiteral("dph"), text("dph")}};
    HeadOfficeQuery q;
    // open answers true when the query finds a row, which here means the VIN is refused. The car
    // not yet handed over is tested before the car in stock, because the two have different
    // messages and the first match ends the check.
    if (q.open(EscSaleSql("vin_not_handed_over"), vin)) {
        MessageBox(S("该底盘号对应车辆已在仓库，不能再次购入！"), S("提示"), MsgIcon::Information);
        return;
    }
    if (q.open(EscSaleSql("vin_in_stock"), vin)) {
        MessageBox(S("该底盘号对应车辆已在仓库，不能再次入库！"), S("提示"), MsgIcon::Information);
        return;
    }
    // 6.
    if (MessageBox(S("你确定要保存吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // 7. - 9. The deal numbered, written confirmed and approved with its stock row, in one transaction.
    try {
        // Reports failure by throwing, so reaching the line after the try block means the server
        // has written the deal.
        EnterUsedCarStock();
    } catch (const Error& e) {
        LogCaught();
        // RefusalTold answers whether the user has already been told about this error; if not, its
        // own text is shown here. The general failure message follows in both cases.
        if (!RefusalTold(e))
            MessageBox(e.message(), S("提示"), MsgIcon::Warning); // a refusal: told as received
        MessageBox(S("保存失败！"), S("提示"), MsgIcon::Information);
        return;
    }
    // The procedure has already written the car, so the pending row must be discarded. Left in
    // place, it would remain as an unsaved change in a dataset other forms share.
    ds->CancelUpdates();
    MessageBox(S("保存成功！"), S("提示"), MsgIcon::Information);
    // Refreshes the stock list before the dialog closes, so the new car can appear there at once.
    SearchOpenList(QStringLiteral("esc_clkc_f"));
    accept();
}

} // namespace tarvik

/*
 * Keeps a dealer's list of used cars on offer, with dialogs for one car, the contacts made about
 * it and its reservation. List, car editor and reservation share the current row of dm->cds_escxx;
 * the contact editor and contact list share dm->cds_jqjl. The list therefore puts the row into
 * append or edit state before it opens a dialog modally. A dialog's save() goes through
 * beforeApply, which writes the last values, and afterSave, which reads the data again. The
 * contact and reservation dialogs drop their pending changes in done() when they are not accepted.
 */
#include "usedcars/escxx.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/storedpicture.h"
#include "platform/ui/workforms.h"
#include "pricing/pzjg.h"
#include "prospects/prospectcolumns.h"
#include "prospects/prospectlinks.h"
#include "usedcars/escdealsql.h"
#include "usedcars/escparts.h"
#include "usedcars/escphoto.h"
#include "usedcars/escxsparts.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tarvik {

namespace {

// Indexed by the code stored in zt, so the order is fixed by the data: a new car is written with
// "0" (待售) and a reservation with "1" (已订). A further state needs its caption at its own index and
// a wider range check in the cell painter.
const char* const kListingStates[] = {"待售", "已订", "已售", "已交车"};

// The day by the server's clock, the time part dropped. Record, contact and reservation dates come
// from here, so a wrong workstation clock does not reach the stored rows.
QString serverDay() {
    QString date, time;
    GetServerDate(&date, &time);
    return date;
}

// Letters typed into the edit become upper case.
QLineEdit* upperCaseEdit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    // textEdited reports the user's input and not setText, so the replacement below does not call
    // this handler again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end, so its place is kept and restored. Typing "a" after
        // the B of "B12" gives "Ba12" with the cursor at 2; without this it would jump to 4 and
        // the next letter would land behind the 2.
        const int at = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(at);
    });
    return e;
}

// A yes/no pair of radio buttons.
std::pair<QRadioButton*, QRadioButton*> yesNo(QWidget* row, const char* name) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* yes = new QRadioButton(S("是"), row);
    auto* no = new QRadioButton(S("否"), row);
    yes->setObjectName(QLatin1String(name) + QStringLiteral("_yes"));
    no->setObjectName(QLatin1String(name) + QStringLiteral("_no"));
    // The group is owned by the row and keeps the two buttons exclusive. Neither button starts
    // checked, which leaves "not answered" as a third state that beforeApply relies on.
    auto* group = new QButtonGroup(row);
    group->addButton(yes);
    group->addButton(no);
    layout->addWidget(yes);
    layout->addWidget(no);
    layout->addStretch();
    return {yes, no};
}

} // namespace

// --- the list

Tescxxf::Tescxxf()
    : ListForm({.formName = QStringLiteral("escxxf"),
                .caption = S("二手车信息"),
                .dataSet = dm->cds_escxx,
                .keyFields = QStringLiteral("nbh"),
                .filtersPerRow = 3}),
      dates_(new DateRangeControls(MakeDateRange())) {
    releaseWhenClosed([] { dm->cds_escxx->Close(); });
    // The current month by the workstation's clock; no search until 检索.
    const QDate today = QDate::currentDate();
    // In the first pattern "01" is literal text, not a format code, so on the 17th of a month the
    // range runs from day 01 to day 17, both as eight digits.
    setDates(today.toString(QStringLiteral("yyyyMM01")), today.toString(QStringLiteral("yyyyMMdd")));
    addFilter(S("建档日期"), dates_->row);
    NumberEdit = addFilter(S("编号"), upperCaseEdit("nbh"));
    PlateEdit = addFilter(S("车牌号"), upperCaseEdit("cph"));
    grid()->setColumns(EscColumns({{"nbh", "编号"},
                                   {"jdrq", "建档日期"},
                                   {"cph", "车牌号"},
                                   {"xh", "车型"},
                                   {"zt", "状态"},
                                   {"clys", "颜色"},
                                   {"xslc", "里程(万里)"},
                                   {"bj", "报价（万元）"},
                                   {"dcrq", "订车日期"}}));
    grid()->setCellPainter([](const CellContext& cell, CellStyle& style) {
        if (cell.field.FieldName().compare(QLatin1String("zt"), Qt::CaseInsensitive) != 0) return;
        const int state = cell.valueOf(QStringLiteral("zt")).toString().trimmed().toInt();
        const QString code = cell.valueOf(QStringLiteral("zt")).toString().trimmed();
        // toInt answers 0 for empty text, which would show a car without a state as 待售; the length
        // test prevents that. "2" shows 已售, while "" and "12" leave the cell blank.
        style.text = code.size() == 1 && state >= 0 && state <= 3 ? S(kListingStates[state]) : QString();
        style.foreground = Qt::red;
    });
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { OpenClick(false); }); });
    auto action = [this](const char* caption, const char* right, std::function<void()> body) {
        return addAction({.caption = S(caption), .rightCode = QLatin1String(right)}, std::move(body));
    };
    SearchAction = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B030201")}, [this] { search(); });
    NewAction = action("录入", "B030202", [this] { NewClick(); });
    OpenAction = action("打开", "B030204", [this] { OpenClick(); });
    ContactsAction = action("记录", "B030206", [this] { ContactsClick(); });
    ContactAction = action("接洽", "B030205", [this] { ContactClick(); });
    ReserveAction = action("订车", "B030207", [this] { ReserveClick(); });
    DeleteAction = action("删除", "B030203", [this] { DeleteClick(); });
    HandOverAction = action("交车", "B030208", [] {});
    RecordAction = action("档案", "B030212", [] {});
    ChartAction = action("图表", "B030211", [] {});
    StatisticsAction = action("统计", "B030210", [] {});
    QueryAction = action("查询", "B030209", [] {});
    TransferAction = addAction({.caption = S("过户")}, [] {});
    for (FormAction* hidden : {ChartAction, StatisticsAction, QueryAction, TransferAction})
        hidden->setVisible(false);
    CloseAction = addCloseAction(S("关闭"));
}

Tescxxf::~Tescxxf() {
    // dates_ was allocated with new in the initialiser list and is freed here; setDates and
    // buildQuery read the date boxes through it.
    delete dates_;
}

void Tescxxf::setDates(const QString& from, const QString& to) {
    dates_->from->setValue(from);
    dates_->to->setValue(to);
}

void Tescxxf::RunSearch() {
    SearchAction->run();
}

QueryBuilder Tescxxf::buildQuery() {
    QueryBuilder q(EscDealSql("listings"));
    // Both bounds are inclusive, so cars recorded on the closing day are listed. The dealer
    // condition is part of every search, which keeps the list and all actions on its rows within
    // the user's own dealer.
    q.where(QStringLiteral("jdrq >= :from_rq and jdrq <= :to_rq and jxsh = :jxsh"),
            {{QStringLiteral("from_rq"), dates_->from->value()},
             {QStringLiteral("to_rq"), dates_->to->value()},
             {QStringLiteral("jxsh"), DealerCode}});
    // The number is searched by its beginning, the plate as a whole.
    q.optional(QStringLiteral("nbh like :nbh"), QStringLiteral("nbh"), StartsWith(NumberEdit->text()));
    q.optional(QStringLiteral("cph = :cph"), QStringLiteral("cph"), ValueOrNull(PlateEdit->text()));
    return q;
}

bool Tescxxf::forSale() const {
    const ClientDataSet* ds = dataSet();
    // The dataset is tested for being open and filled before zt is read, as there is no row to
    // read otherwise. Contact, reservation and deletion all begin with this check and do nothing,
    // without a message, for a car in another state.
    return ds->Active() && !ds->IsEmpty() && EscText(ds, "zt") == QLatin1String("0");
}

void Tescxxf::NewClick() {
    ClientDataSet* ds = dataSet();
    // The list opens without searching, so the dataset may still be closed and could not take a
    // new row. The search is run first to open it; if it stays closed, the entry is given up.
    if (!ds->Active()) {
        SearchAction->run();
        if (!ds->Active()) return;
    }
    // The row is appended to the list's own dataset, which is also the editor's master. Mode has
    // to be set before prepare(), which fills defaults for "new" and radio buttons for "edit".
    ds->Append();
    ds->FieldByName(QStringLiteral("jdrq")).SetAsString(serverDay());
    Tescnrf editor;
    editor.Mode = QStringLiteral("new");
    editor.prepare();
    ExecModal(editor);
}

void Tescxxf::OpenClick(bool checkRight) {
    (void)checkRight; // the double click opens without the right, 打开 checked it before
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The row goes into edit state before the editor opens; ChoosePhotoClick refuses to take a
    // picture while the dataset is only browsing.
    ds->Edit();
    Tescnrf editor;
    editor.Mode = QStringLiteral("edit");
    editor.prepare();
    ExecModal(editor);
}

void Tescxxf::ContactsClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // Replaces whatever cds_jqjl held with the contacts of this car and dealer; the dialog below
    // shows the same dataset, so it must be loaded first. Without any contact the user gets a
    // message instead of an empty list.
    const bool any = OpenWith(*dm->cds_jqjl, EscDealSql("contacts"),
                              {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("nbh"), EscText(ds, "nbh")}});
    if (!any) {
        MessageBox(S("该车没有接洽的纪录"), S("提示"), MsgIcon::Information);
        return;
    }
    Tjqjlf contacts;
    ExecModal(contacts);
}

void Tescxxf::ContactClick() {
    if (!forSale()) return;
    ClientDataSet* contacts = dm->cds_jqjl;
    // An empty result is enough to give the dataset its columns for Append. If a contact list is
    // already loaded it is kept, and the new row is added to it.
    if (!contacts->Active()) OpenWith(*contacts, EscDealSql("contacts_empty"));
    contacts->Append();
    contacts->FieldByName(QStringLiteral("nbh")).SetAsString(EscText(dataSet(), "nbh"));
    Tjqnrf editor;
    editor.Mode = QStringLiteral("new");
    ExecModal(editor);
}

void Tescxxf::ReserveClick() {
    if (!forSale()) return;
    ClientDataSet* ds = dataSet();
    ds->Edit();
    // Only a proposal for the dialog to show: Tescdcf writes the date again at saving and cancels
    // the edit when the user leaves without reserving.
    ds->FieldByName(QStringLiteral("dcrq")).SetAsString(serverDay());
    Tescdcf reserve;
    ExecModal(reserve);
}

void Tescxxf::DeleteClick() {
    if (!forSale()) return;
    if (MessageBox(S("确认要删除该车辆信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    ClientDataSet* ds = dataSet();
    // The deletion is local until ApplyChanges sends it. When that fails, CancelUpdates brings the
    // row back, so the list does not hide a car that is still stored.
    ds->Delete();
    if (!ApplyChanges(*ds)) {
        ds->CancelUpdates();
        MessageBox(S("删除"), S("提示"), MsgIcon::Information);
        return;
    }
    refresh();
}

// --- the car

Tescnrf::Tescnrf(QWidget* parent) : DocumentForm(dm->cds_escxx, parent) {
    setObjectName(QStringLiteral("escnrf"));
    setWindowTitle(S("二手车信息"));
    setCloseQuestionEnabled(false);
    setFieldsPerRow(3);
    addField({.field = "nbh", .label = S("编号"), .readOnly = true});
    addField({.field = "jdrq", .label = S("建档日期"), .readOnly = true});
    addField({.field = "cph", .label = S("车牌号")});
    addField({.field = "cllb",
              .label = S("车辆类别"),
              .codes = UsedCarClasses()});
    addField({.field = "cd", .label = S("产地"), .codes = {S("国产"), S("进口")}});
    addField({.field = "cp",
              .label = S("厂牌"),
              .editor = Editor::Combo,
              .codes = {S("长安玲木"), S("长安福特"), S("长城汽车"), S("华晨金杯"), S("华晨中华"), S("长丰猎豹"),
                        S("郑州日产"), S("江铃陆风"), S("江淮汽车"), S("南京菲亚特")}});
    addField({.field = "xh", .label = S("车型")});
    addField({.field = "ks", .label = S("款式")});
    addField({.field = "fdjlx", .label = S("发动机类型")});
    addField({.field = "rl", .label = S("燃料")});
    addField({.field = "bslx", .label = S("变速类型"), .codes = {S("手动"), S("自动")}});
    addField({.field = "clys",
              .label = S("颜色"),
              .editor = Editor::Combo,
              .codes = {S("红色"), S("黑色"), S("白色"), S("橙色"), S("蓝色"), S("绿色"), S("紫色")}});
    addField({.field = "ck", .label = S("车况")});
    addField({.field = "gcrq", .label = S("购车日期")});
    addField({.field = "xslc", .label = S("行使里程(万)")});
    addField({.field = "yclyt", .label = S("原用途"), .codes = {S("家庭使用"), S("单位使用"), S("营运"), S("其他")}});
    addField({.field = "xsz", .label = S("行驶证")});
    addField({.field = "ylqxrq", .label = S("养路期限")});
    addField({.field = "bxqxrq", .label = S("保险期限")});
    addField({.field = "cjqk", .label = S("车检情况")});
    addField({.field = "zscs", .label = S("转手次数"), .editor = Editor::Digits});
    addField({.field = "tcdd", .label = S("停车地点"), .codes = {S("在厂"), S("不在厂")}});
    auto* mortgaged = new QWidget;
    // These two answers are not added as fields, so nothing binds them to sfdy and htfk: prepare()
    // reads them into the buttons and beforeApply() writes them back. A further yes/no pair needs
    // a line in both places.
    std::tie(MortgagedYes, MortgagedNo) = yesNo(mortgaged, "sfdy");
    addDisplay(S("是否抵押"), mortgaged);
    auto* instalments = new QWidget;
    std::tie(InstalmentsYes, InstalmentsNo) = yesNo(instalments, "htfk");
    addDisplay(S("分期付款"), instalments);
    addField({.field = "qtzz", .label = S("其它装置")});
    addField({.field = "bj", .label = S("报价(单位：万元)")});
    addField({.field = "ygcj", .label = S("原购价")});
    addField({.field = "xscj", .label = S("现市场价")});
    addField({.field = "pgj", .label = S("评估价")});
    addField({.field = "dj", .label = S("底价")});
    addField({.field = "cz", .label = S("车主")});
    addField({.field = "czdh", .label = S("车主电话")});
    addField({.field = "lxr", .label = S("联系人")});
    addField({.field = "lxdh", .label = S("联系电话")});
    addField({.field = "lxsj", .label = S("联系人手机")});
    addField({.field = "email", .label = S("电子信箱")});
    addField({.field = "qq", .label = QStringLiteral("qq/msn")});
    addField({.field = "qtxx", .label = S("其它信息")});
    addField({.field = "jbr", .label = S("经办人")});
    addField({.field = "memo", .label = S("备注")});
    Photo = new EscPhotoBox(this);
    Photo->setObjectName(QStringLiteral("Photo"));
    Photo->setFixedHeight(200);
    bodyLayout()->addWidget(Photo);
    Choose_item = Photo->addMenuItem(S("选择图片"), [this] { ChoosePhotoClick(); });
    Clear_item = Photo->addMenuItem(S("清除图片"), [this] { ClearPhotoClick(); });
    SaveAs_item = Photo->addMenuItem(S("图片另存为 … "), [this] { SaveUsedCarPhotoAs(*Photo, S("图片另存为")); });
    FullSize_item = Photo->addMenuItem(S("实际大小"), [this] { FullSizeClick(); });
    setSaveWords({.failed = S("信息录入失败。"), .saved = S("信息录入成功。")});
    save_btn = addAction({.caption = S("保存")}, [this] { SaveClick(); });
    customer_btn = addAction({.caption = S("顾客")}, [this] { CustomerClick(); });
    close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
}

// Call it after Mode is set and the row is in append or edit state, and before the dialog is
// shown. It writes defaults into a new row, while for a stored car it only reads.
void Tescnrf::prepare() {
    ClientDataSet* ds = master();
    const bool isNew = Mode == QLatin1String("new");
    customer_btn->setEnabled(!isNew);
    if (isNew) {
        // The five drop-downs show their first item.
        for (const char* f : {"cllb", "cd", "bslx", "yclyt", "tcdd"})
            if (auto* box = qobject_cast<DBComboBox*>(control(QLatin1String(f)))) {
                // Skips a leading blank entry when there is something after it: with "", 国产, 进口
                // the field gets 国产; with 手动, 自动 it gets 手动. A list without entries gives an empty
                // value.
                const QString first = box->count() > 0 ? box->itemText(box->count() > 1 && box->itemText(0).isEmpty() ? 1 : 0)
                                                       : QString();
                ds->FieldByName(QLatin1String(f)).SetAsString(first);
            }
    } else {
        (EscText(ds, "sfdy") == S("是") ? MortgagedYes : MortgagedNo)->setChecked(true);
        (EscText(ds, "htfk") == S("是") ? InstalmentsYes : InstalmentsNo)->setChecked(true);
    }
    Photo->showStored(ds->FieldByName(QStringLiteral("pic")).Value());
}

// The platform's save: no checks; the new car's number and the radio buttons written last.
void Tescnrf::SaveClick() {
    if (master()->Active()) save();
}

void Tescnrf::beforeApply() {
    ClientDataSet* ds = master();
    auto radios = [ds](const char* field, QRadioButton* yes, QRadioButton* no) {
        if (yes->isChecked()) ds->FieldByName(QLatin1String(field)).SetAsString(S("是"));
        if (no->isChecked()) ds->FieldByName(QLatin1String(field)).SetAsString(S("否"));
    };
    // Fields can be set only in edit or insert state, and the row may already have been posted by
    // the time the save gets here.
    if (ds->State() == dsBrowse) ds->Edit();
    if (Mode == QLatin1String("new")) {
        ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("0"));
        // The number is read as late as possible, so a new car shows none while it is being typed.
        // Mode is still "new" after a refused save, so the next attempt reads a number again.
        PrivateQuery number;
        number.open(EscDealSql("listing_number"));
        ds->FieldByName(QStringLiteral("nbh")).SetAsString(number.text(QStringLiteral("nbh")));
        // Takes the text the five drop-downs show at this moment, which overrides the defaults
        // prepare() put into the row.
        for (const char* f : {"cd", "cllb", "bslx", "yclyt", "tcdd"})
            ds->FieldByName(QLatin1String(f)).SetAsString(ControlText(control(QLatin1String(f))).trimmed());
    }
    // A pair with no button checked leaves its field untouched, so an unanswered question on a new
    // car is not stored as 否.
    radios("sfdy", MortgagedYes, MortgagedNo);
    radios("htfk", InstalmentsYes, InstalmentsNo);
}

void Tescnrf::afterSave() {
    ReopenQuietly(*master());
}

void Tescnrf::CustomerClick() {
    if (Mode != QLatin1String("edit")) return;
    ClientDataSet* car = master();
    ClientDataSet* prospect = dm->cds_gkjdxj;
    // Opened without rows, so the prospect appended below is the only one the prospect editor
    // finds in the dataset.
    OpenWith(*prospect, EscDealSql("new_car_prospect_empty"));
    PrivateQuery dealer;
    dealer.open(EscDealSql("dealer_area"), {{QStringLiteral("jxsh"), DealerCode}});
    // A dealer without a row is no error: area code and city stay empty and the prospect is still
    // prepared.
    const bool found = dealer->Active() && !dealer->IsEmpty();
    const QString areaCode = found ? dealer.text(QStringLiteral("dhqh")) : QString();
    const QString city = found ? dealer.text(QStringLiteral("szcs")) : QString();
    prospect->Append();
    // Turns the car's owner into a prospect for a new car. The contact's phone lxdh is filled from
    // the car's mobile number lxsj, not from its lxdh, and the dealer's city goes into both clsyd
    // and clspd.
    const std::pair<const char*, QString> values[] = {
        {"khdw", EscText(car, "cz")},   {"dh", EscText(car, "czdh")},    {"lxr", EscText(car, "lxr")},
        {"lxdh", EscText(car, "lxsj")}, {"email", EscText(car, "email")}, {"jxsh", DealerCode},
        {"czy", OperatorName},          {"fgsh", BranchCode},             {"jqrq", serverDay()},
        {"zhjg", S("待定")},            {"gcyt", S("个人")},              {"lffs", S("来人")},
        {"gcyq", S("近期")},            {"xxly", S("其他")},              {"gcxz", S("更换新车")},
        {"bz", S("二手车车主更换新车")}, {"qh", areaCode},                {"clsyd", city},
        {"clspd", city}};
    for (const auto& [field, value] : values)
        EscPut(prospect, field, value);
    ShowFormModal({.className = QLatin1String(kProspectEditor), .openMode = QStringLiteral("new"), .disabled = {S("跟进")}});
}

void Tescnrf::ChoosePhotoClick() {
    ClientDataSet* ds = master();
    // A picture is accepted only while the row is being edited or inserted, because the field is
    // set below without calling Edit().
    if (!ds->Active() || ds->State() == dsBrowse) return;
    // 204800 bytes are 200 × 1024, the 200K named in the warning; the two must be changed
    // together. No result leaves both the field and the shown photo as they were.
    const std::optional<QByteArray> jpeg =
        ChoosePhotoFile({S("选择图片"), 204800, S("JPG文件大于200K，请处理后再上传！             "),
                         S("BMP文件大于2M，请处理后再上传！            ")});
    if (!jpeg) return;
    ds->FieldByName(QStringLiteral("pic")).SetValue(*jpeg);
    Photo->showStored(*jpeg);
}

void Tescnrf::ClearPhotoClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // Unlike choosing a picture, clearing puts a browsing row into edit state by itself.
    if (ds->State() == dsBrowse) ds->Edit();
    // The field receives the marker kClearedPicture rather than null; code that reads pic has to
    // recognise it as "no photo". The change reaches the server with the next save.
    ds->FieldByName(QStringLiteral("pic")).SetValue(QByteArray(kClearedPicture));
    Photo->clearPicture();
}

void Tescnrf::FullSizeClick() {
    if (!Photo->hasPicture()) return;
    Tviewform* viewer = Tviewform::instance();
    viewer->showPicture(QPixmap::fromImage(Photo->image()));
    ExecModal(*viewer);
}

void Tescnrf::done(int result) {
    // The dialog is finished first, since the search that follows reloads the dataset it was
    // working on. Closing an existing car's editor does not search.
    DocumentForm::done(result);
    // Closing a new car's editor, saved or not, runs the list's search (which drops an unsaved row).
    if (Mode == QLatin1String("new")) RunGuarded([] { SearchOpenList(QStringLiteral("escxxf")); });
}

// --- contacts

Tjqnrf::Tjqnrf(QWidget* parent) : DocumentForm(dm->cds_jqjl, parent) {
    setObjectName(QStringLiteral("jqnrf"));
    setWindowTitle(S("接洽纪录"));
    setCloseQuestionEnabled(false);
    setFieldsPerRow(2);
    addField({.field = "nbh", .label = S("二手车编号"), .readOnly = true});
    addField({.field = "jqrq", .label = S("接洽日期"), .readOnly = true});
    addField({.field = "khxm", .label = S("客户姓名")});
    addField({.field = "lxdh", .label = S("联系电话")});
    addField({.field = "hj", .label = S("期望价")});
    addField({.field = "yx", .label = S("意向")});
    addField({.field = "jqr", .label = S("接洽人")});
    addField({.field = "memo", .label = S("备注")});
    setSaveWords({.failed = S("信息保存失败。"), .saved = S("信息保存成功。")});
    save_btn = addAction({.caption = S("保存")}, [this] { SaveClick(); });
    close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
}

// The platform's save: no checks; a new contact's date and number written last.
void Tjqnrf::SaveClick() {
    if (master()->Active()) save();
}

void Tjqnrf::beforeApply() {
    ClientDataSet* ds = master();
    // Runs for changed contacts too, but they stop at the next line and keep their date, dealer
    // and number.
    if (ds->State() == dsBrowse) ds->Edit();
    if (Mode != QLatin1String("new")) return;
    const QString today = serverDay();
    ds->FieldByName(QStringLiteral("jqrq")).SetAsString(today);
    ds->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    PrivateQuery number;
    // The number is asked for by the first six digits of the server day: 20310517 passes 203105,
    // the year and month.
    number.open(EscDealSql("contact_number"), {{QStringLiteral("rq"), today.left(6)}});
    ds->FieldByName(QStringLiteral("zyh")).SetAsString(number.text(QStringLiteral("zyh")));
}

void Tjqnrf::afterSave() {
    ReopenQuietly(*master());
}

void Tjqnrf::done(int result) {
    ClientDataSet* ds = master();
    // Leaving without saving first cancels the row being typed, then drops changes already posted
    // but not sent. Otherwise the unsaved contact would stay in cds_jqjl, which ContactClick
    // reuses while it is open, and could go out with the next save.
    if (result != QDialog::Accepted && ds && ds->Active()) {
        if (ds->State() != dsBrowse) ds->Cancel();
        ds->CancelUpdates();
    }
    DocumentForm::done(result);
}

Tjqjlf::Tjqjlf(QWidget* parent)
    : ListDialog(dm->cds_jqjl,
                 EscColumns({{"jqrq", "接洽日期"},
                             {"nbh", "二手车编号"},
                             {"khxm", "客户姓名"},
                             {"lxdh", "联系电话"},
                             {"hj", "还价"},
                             {"yx", "意向"},
                             {"jqr", "接洽人"},
                             {"memo", "备注"}}),
                 S("接洽纪录"), parent) {
    setObjectName(QStringLiteral("jqjlf"));
    addButton({.caption = S("关闭")}, [this] { reject(); });
    // A chosen contact is opened on the same current row, so no key is passed. Mode "edit" keeps
    // beforeApply from giving it a new number or today's date.
    onChoose = [] {
        dm->cds_jqjl->Edit();
        Tjqnrf editor;
        editor.Mode = QStringLiteral("edit");
        ExecModal(editor);
        return false;
    };
}

// --- reservation

Tescdcf::Tescdcf(QWidget* parent) : DocumentForm(dm->cds_escxx, parent) {
    setObjectName(QStringLiteral("escdcf"));
    setWindowTitle(S("订车"));
    setCloseQuestionEnabled(false);
    setFieldsPerRow(1);
    addField({.field = "dcrq", .label = S("订车日期")});
    addField({.field = "dcje", .label = S("订金")});
    setSaveWords({.failed = S("该车预定失败。"), .saved = S("该车预定成功。")});
    ok_btn = addAction({.caption = S("确定")}, [this] { OkClick(); });
    exit_btn = addAction({.caption = S("退出")}, [this] { reject(); });
}

// The platform's save: no checks; the state and today's server date written last.
void Tescdcf::OkClick() {
    if (master()->Active()) save();
}

void Tescdcf::beforeApply() {
    ClientDataSet* ds = master();
    if (ds->State() == dsBrowse) ds->Edit();
    // "1" is 已订. From then on forSale() answers false, so the car can no longer be reserved,
    // deleted or given a new contact from the list.
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    // Today's server date, whatever was typed.
    ds->FieldByName(QStringLiteral("dcrq")).SetAsString(serverDay());
}

void Tescdcf::afterSave() {
    // Finds the list by its form name, the one given in Tescxxf's constructor, and does nothing
    // when it is not open; renaming the form there means changing it here and in Tescnrf::done.
    SearchOpenList(QStringLiteral("escxxf"));
}

void Tescdcf::done(int result) {
    ClientDataSet* ds = master();
    // Besides the typed deposit this takes back the edit state and the date that ReserveClick set
    // on the list's row before opening the dialog, so the car stays as it was stored.
    if (result != QDialog::Accepted && ds && ds->Active()) {
        if (ds->State() != dsBrowse) ds->Cancel();
        ds->CancelUpdates();
    }
    DocumentForm::done(result);
}

} // namespace tarvik

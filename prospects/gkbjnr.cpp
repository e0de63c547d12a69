/*
 * Edits one quote and its five line tables in place, on the datasets owned by the quote list. The
 * list sets OpenMode and the row's state, then runs the dialog; FormShow sets the buttons from
 * them. Saving goes through the base form's save, which uses checkRules, beforeApply and afterSave
 * from here, while approval and withdrawal only change the status zt and write through applyQuote.
 * Every route stamps the quote's number into the lines before writing. Prospects, cars and
 * accessories are brought in by separate picker forms.
 */
#include "prospects/gkbjnr.h"

#include "core/datecheck.h"

#include "core/datam.h"
#include "core/dispatch.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "prospects/gkbjml.h"
#include "prospects/htgk.h"
#include "prospects/trafficsql.h"
#include "prospects/visitforms.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvik {

// Shared with the quote list, which labels its dataset's fields from the same table.
const QHash<QString, QString>& QuoteLabels() {
    static const QHash<QString, QString> labels{
        {"zyh", "流水号"},      {"gkjdbh", "顾客接待号"},   {"bjrq", "报价日期"}, {"khdw", "客户名称"},
        {"dh", "电话"},         {"lxr", "联系人"},          {"lxdh", "联系电话"}, {"dz", "地址"},
        {"yb", "邮编"},         {"yjjcrq", "预计交车日期"}, {"xsy", "销售员"},    {"memo", "备注"},
        {"hjje", "合计金额"},   {"yfje", "应付金额"},       {"bxgs", "保险公司"}, {"zt", "状态"},
        {"glzyh", "关联作业号"}};
    return labels;
}

namespace {

// A line tab: its grid over the nested lines and the buttons below it.
DataGrid* lineGrid(QWidget* page, ClientDataSet* lines, const QVector<GridColumn>& columns) {
    auto* grid = new DataGrid(page);
    // Named after its dataset, so each grid in the dialog has a name of its own. The page must
    // already have a layout, since the grid is added to it.
    grid->setObjectName(QStringLiteral("grid_") + lines->objectName());
    grid->setDataSet(lines);
    grid->setColumns(columns);
    page->layout()->addWidget(grid);
    return grid;
}

QPushButton* lineButton(QHBoxLayout* row, QWidget* owner, const QString& text, std::function<void()> fn) {
    auto* b = new QPushButton(text, owner);
    // In a dialog a push button is an auto-default button and could be pressed by Enter; switching
    // this off keeps Enter in a field from adding or deleting a line.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, owner, [fn = std::move(fn)] { RunGuarded(fn); });
    row->addWidget(b);
    return b;
}

} // namespace

// The editor has no copy of the quote: its fields are bound to the current row of the list's
// dataset. The list must therefore outlive the editor, and is kept for the refresh after a save.
Tgkbjnrf::Tgkbjnrf(Tgkbjmlf* list, QWidget* parent)
    : DocumentForm(list->cds_gkbjml, parent), cds_gkbjml(list->cds_gkbjml), list_(list) {
    setObjectName(QStringLiteral("gkbjnrf"));
    setWindowTitle(QStringLiteral("顾客商谈报价"));
    setCloseQuestion(QStringLiteral("确认放弃保存吗？"));
    setSaveWords({.failed = QStringLiteral("信息保存失败"), .saved = QStringLiteral("信息保存成功.")});
    setFieldsPerRow(3);
    // The nested datasets must already exist, so the list has to be loaded with its lines before
    // an editor is constructed. The names are those of QuoteLineTables.
    cds_gkbjcl = cds_gkbjml->NestedDataSet(QStringLiteral("gkbjcl"));
    cds_gkbjbx = cds_gkbjml->NestedDataSet(QStringLiteral("gkbjbx"));
    cds_gkbjjp = cds_gkbjml->NestedDataSet(QStringLiteral("gkbjjp"));
    cds_gkbjsp = cds_gkbjml->NestedDataSet(QStringLiteral("gkbjsp"));
    cds_gkbjsf = cds_gkbjml->NestedDataSet(QStringLiteral("gkbjsf"));

    addField({.field = QStringLiteral("gkjdbh"), .label = QStringLiteral("顾客接待号"), .readOnly = true});
    addField(
        {.field = QStringLiteral("yjjcrq"), .label = QStringLiteral("预计交车日期"), .editor = Editor::Text});
    addField({.field = QStringLiteral("bjrq"),
              .label = QStringLiteral("报价日期"),
              .editor = Editor::Text,
              .readOnly = true});
    addField({.field = QStringLiteral("yb"), .label = QStringLiteral("邮编")});
    addField({.field = QStringLiteral("dz"), .label = QStringLiteral("客户地址")});
    addField({.field = QStringLiteral("khdw"), .label = QStringLiteral("客户名称")});
    addField({.field = QStringLiteral("lxr"), .label = QStringLiteral("联系人")});
    addField({.field = QStringLiteral("lxdh"), .label = QStringLiteral("联系电话")});
    addField({.field = QStringLiteral("dh"), .label = QStringLiteral("电话")});
    addField({.field = QStringLiteral("xsy"), .label = QStringLiteral("销售员"), .readOnly = true});
    addField({.field = QStringLiteral("hjje"), .label = QStringLiteral("合计金额"), .readOnly = true});
    addField(
        {.field = QStringLiteral("yfje"), .label = QStringLiteral("应付定金"), .editor = Editor::Digits});
    addField({.field = QStringLiteral("memo"), .label = QStringLiteral("备注")});
    for (const char* f : {"gkjdbh", "khdw", "yjjcrq"})
        if (QLabel* l = label(QString::fromLatin1(f))) l->setText(l->text() + QStringLiteral(" *"));
    AddFieldButton(this, QStringLiteral("gkjdbh"), QStringLiteral("选择"), [this] { chooseProspect(); });
    // Checked when left after a change; a date typed with its separators is stored as its digits.
    CheckDateWhenLeft(qobject_cast<QLineEdit*>(control(QStringLiteral("yjjcrq"))),
                      [this](const QString& date) { SetFieldText(cds_gkbjml, QStringLiteral("yjjcrq"), date); });

    lineTabs = new QTabWidget(this);
    bodyLayout()->addWidget(lineTabs, 1);
    // The vehicle: one line, its fields bound to the vehicle dataset.
    auto* vehicle = new QWidget(lineTabs);
    auto* vehicleGrid = new QGridLayout(vehicle);
    int slot = 0;
    // Places the controls three to a row, each taking two grid columns, label and box. The fifth
    // control has slot 4: row 4 / 3 = 1, label in column (4 % 3) * 2 = 2, box in column 3.
    auto vehicleField = [&](const char* field, const char* caption, Editor editor, bool readOnly) {
        QWidget* c = CreateBoundControl(
            cds_gkbjcl, {.field = QString::fromLatin1(field), .editor = editor, .readOnly = readOnly},
            vehicle);
        vehicleGrid->addWidget(new QLabel(QString::fromUtf8(caption), vehicle), slot / 3, (slot % 3) * 2);
        vehicleGrid->addWidget(c, slot / 3, (slot % 3) * 2 + 1);
        ++slot;
        return c;
    };
    // Controls that are not combo boxes are passed over, so a change of editor type only loses the
    // list.
    auto fill = [](QWidget* c, std::function<QStringList()> f) {
        if (auto* box = qobject_cast<DBComboBox*>(c)) FillOnDropDown(box, std::move(f), false);
    };
    fill(vehicleField("cx", "车系", Editor::Combo, false), [] { return DealerSeries(true); });
    // Series, model and colour depend on each other: each list is read when it is dropped down,
    // from what the vehicle line holds by then, so a changed series shows in the next list of
    // models.
    fill(vehicleField("xh", "欲购车型", Editor::Combo, false),
         [this] { return DealerModels(FieldText(cds_gkbjcl, QStringLiteral("cx"))); });
    fill(vehicleField("ys", "车辆颜色", Editor::Combo, false), [this] {
        // The dealer code is put between wildcards, as a pattern that finds it anywhere in a text.
        const Params p{{QStringLiteral("jxsh"), QLatin1Char('%') + DealerCode + QLatin1Char('%')},
                       {QStringLiteral("cx"), FieldText(cds_gkbjcl, QStringLiteral("cx"))},
                       {QStringLiteral("xh"), FieldText(cds_gkbjcl, QStringLiteral("xh"))}};
        return ValueList(
            TrafficSql("colours_of_series_model") + BranchFilterSql + QStringLiteral(" order by ys"), p);
    });
    fill(vehicleField("ns", "车辆内饰", Editor::Combo, false), [] {
        return ValueList(TrafficSql("interiors"),
                         {{QStringLiteral("jxsh"), QLatin1Char('%') + DealerCode + QLatin1Char('%')}});
    });
    fill(vehicleField("xzj", "选装件", Editor::Combo, false), [] {
        return ValueList(TrafficSql("options"),
                         {{QStringLiteral("jxsh"), QLatin1Char('%') + DealerCode + QLatin1Char('%')}});
    });
    // The bank is optional: without that column in the dataset the box is left out and the
    // following controls move up by one slot.
    if (cds_gkbjcl->FindField(QStringLiteral("bank")))
        fill(vehicleField("bank", "银行", Editor::Combo, false),
             [] { return ValueList(TrafficSql("banks")); });
    vehicleField("dph", "底盘号", Editor::Text, true);
    vehicleField("xsjg", "销售价格", Editor::Text, true);
    vehicleField("yhjg", "优惠金额", Editor::Digits, false);
    vehicleField("sjjg", "实际售价", Editor::Digits, false);
    vehicleField("dkje", "贷款金额", Editor::Digits, false);
    vehicleField("dksxf", "手续费", Editor::Digits, false);
    vehicleField("sfje", "首付款", Editor::Auto, false);
    vehicleField("memo", "备注", Editor::Text, false);
    // Bound to no dataset: the number only carries the picker's choice to the price lookup and is
    // not kept with the quote.
    materialNo = new QLineEdit(vehicle);
    materialNo->setReadOnly(true);
    vehicleGrid->addWidget(new QLabel(QStringLiteral("物料号"), vehicle), slot / 3, (slot % 3) * 2);
    vehicleGrid->addWidget(materialNo, slot / 3, (slot % 3) * 2 + 1);
    ++slot;
    auto* kind = new QHBoxLayout;
    kind->addWidget(new QLabel(QStringLiteral("购车类型"), vehicle));
    rbInStock = new QRadioButton(QStringLiteral("现车"), vehicle);
    rbToOrder = new QRadioButton(QStringLiteral("订车"), vehicle);
    rbInStock->setChecked(true);
    kind->addWidget(rbInStock);
    kind->addWidget(rbToOrder);
    auto* chooseCar = new QPushButton(QStringLiteral("选择"), vehicle);
    chooseCar->setAutoDefault(false);
    connect(chooseCar, &QPushButton::clicked, this, [this] { RunGuarded([this] { chooseVehicle(); }); });
    kind->addWidget(chooseCar);
    kind->addStretch(1);
    // The extra row keeps this line below a partly filled one. Without the bank there are 14
    // slots, the last in row 4, and this goes to row 14 / 3 + 1 = 5. With it there are 15 and this
    // goes to row 6; row 5 stays empty.
    vehicleGrid->addLayout(kind, slot / 3 + 1, 0, 1, 6);
    lineTabs->addTab(vehicle, QStringLiteral("车辆"));

    auto linePage = [this](const QString& caption) {
        auto* page = new QWidget(lineTabs);
        // The layout is set at once because lineGrid and the button rows expect one, and the casts
        // to QVBoxLayout below rely on its type.
        page->setLayout(new QVBoxLayout);
        lineTabs->addTab(page, caption);
        return page;
    };
    auto buttons = [this](QWidget* page, ClientDataSet* lines, DataGrid* grid) {
        auto* row = new QHBoxLayout;
        lineButton(row, this, QStringLiteral("增加"), [this, lines, grid] { addLine(lines, grid); });
        lineButton(row, this, QStringLiteral("删除"), [this, lines] { deleteLine(lines); });
        row->addStretch(1);
        static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    };
    QWidget* insurance = linePage(QStringLiteral("保险"));
    // The insurer belongs to the quote, not to its insurance lines, so this box is bound to the
    // header although it stands on the insurance page.
    auto* insurer =
        CreateBoundControl(cds_gkbjml, {.field = QStringLiteral("bxgs"), .editor = Editor::Combo}, insurance);
    if (auto* box = qobject_cast<DBComboBox*>(insurer))
        FillOnDropDown(
            box, [] { return ValueList(TrafficSql("insurers")); }, false);
    auto* insurerRow = new QHBoxLayout;
    insurerRow->addWidget(new QLabel(QStringLiteral("保险公司"), insurance));
    insurerRow->addWidget(insurer, 1);
    static_cast<QVBoxLayout*>(insurance->layout())->addLayout(insurerRow);
    insuranceGrid = lineGrid(insurance, cds_gkbjbx,
                             {{"bh", "编号"},
                              {"xz", "险种"},
                              {"bxje", "保险金额"},
                              {"bf", "保费"},
                              {"zk", "折扣"},
                              {"sjje", "金额"},
                              {"memo", "备注"}});
    // Insurance lines can be edited from the start; the other grids are opened for editing by
    // their buttons.
    insuranceGrid->setEditable(true);
    buttons(insurance, cds_gkbjbx, insuranceGrid);

    QWidget* accessories = linePage(QStringLiteral("精品"));
    accessoryGrid = lineGrid(accessories, cds_gkbjjp,
                             {{"bh", "编号"},
                              {"clh", "材料编号"},
                              {"clmc", "材料名称"},
                              {"xssl", "数量"},
                              {"xsjg", "销售价格"},
                              {"xszk", "折扣"},
                              {"xsje", "销售金额"},
                              {"memo", "备注"}});
    {
        // Accessories get buttons of their own, because a new line comes from a picker instead of
        // an empty row, and existing lines are opened for editing separately.
        auto* row = new QHBoxLayout;
        lineButton(row, this, QStringLiteral("增加"), [this] { addAccessory(); });
        lineButton(row, this, QStringLiteral("修改"), [this] { accessoryGrid->setEditable(true); });
        lineButton(row, this, QStringLiteral("删除"), [this] { deleteLine(cds_gkbjjp); });
        row->addStretch(1);
        static_cast<QVBoxLayout*>(accessories->layout())->addLayout(row);
    }
    QWidget* plates = linePage(QStringLiteral("上牌"));
    plateGrid = lineGrid(plates, cds_gkbjsp,
                         {{"bh", "编号"}, {"jfxm", "缴费项目"}, {"jfje", "缴费金额"}, {"memo", "备注"}});
    buttons(plates, cds_gkbjsp, plateGrid);
    QWidget* taxes = linePage(QStringLiteral("税费"));
    taxGrid = lineGrid(taxes, cds_gkbjsf,
                       {{"bh", "编号"}, {"fylb", "费用类别"}, {"fyje", "费用金额"}, {"memo", "备注"}});
    buttons(taxes, cds_gkbjsf, taxGrid);

    closeAction = addAction({.caption = QStringLiteral("关闭")}, [this] { reject(); });
    saveAction = addAction({.caption = QStringLiteral("保存")}, [this] { saveQuote(); });
    approveAction = addAction({.caption = QStringLiteral("审核")}, [this] { approveQuote(); });
    withdrawAction = addAction({.caption = QStringLiteral("撤销")}, [this] { withdrawQuote(); });
    // The base form was given only the quote's header, so the line datasets are registered with it
    // one by one.
    for (ClientDataSet* ds : {cds_gkbjcl, cds_gkbjbx, cds_gkbjjp, cds_gkbjsp, cds_gkbjsf})
        watchDataSet(ds);
}

void Tgkbjnrf::firstShown() {
    // The setup waits for the first showing because OpenMode is assigned after construction.
    RunGuarded([this] { FormShow(); });
}

void Tgkbjnrf::FormShow() {
    if (OpenMode == QLatin1String("new")) {
        approveAction->setEnabled(false);
        withdrawAction->setEnabled(false);
    } else {
        // Approval and withdrawal exclude each other: status "1" enables approval, any other
        // status enables withdrawal. A new quote has neither until it has been saved.
        const bool pending = FieldText(cds_gkbjml, QStringLiteral("zt")) == QLatin1String("1");
        approveAction->setEnabled(pending);
        withdrawAction->setEnabled(!pending);
    }
    // The vehicle tab edits the quote's one vehicle line.
    if (cds_gkbjcl->IsEmpty()) cds_gkbjcl->Append();
}

bool Tgkbjnrf::check_rq() {
    return CheckDateNow(qobject_cast<QLineEdit*>(control(QStringLiteral("yjjcrq"))));
}

void Tgkbjnrf::chooseProspect() {
    // The quote's chooser lists every pending prospect of the dealer, audited or not, of any salesperson,
    // with or without a contract, all of them: loaded here, not by the chooser's 检索. Its "已审核" box
    // is unticked so that it says what the list holds.
    OpenWith(*dm->cds_gkjd, TrafficSql("pending_prospects_of_dealer"), {{QStringLiteral("jxsh"), DealerCode}});
    Thtgkf chooser(QStringLiteral("gkjdnrf"), cds_gkbjml, this);
    chooser.approvedOnly->setChecked(false);
    ExecModal(chooser);
    // The result of the chooser is not looked at; the number now in the quote decides. After a
    // cancelled choice a number that was already there is looked up again and its prospect's
    // details are copied afresh.
    PrivateQuery prospect;
    if (!prospect.open(TrafficSql("prospect_of_number"),
                       {{QStringLiteral("jxsh"), DealerCode},
                        {QStringLiteral("zyh"), FieldText(cds_gkbjml, QStringLiteral("gkjdbh"))}})) {
        MessageBox(QStringLiteral("找不到该顾客接待号的相关信息，请核对。"), QStringLiteral("提示"),
                   MsgIcon::Information);
        return;
    }
    // Quote field first, prospect field second. The copy replaces whatever was typed into these
    // boxes; when no prospect is found, the return above leaves them alone.
    const QVector<QPair<const char*, const char*>> copied{{"gkjdbh", "zyh"}, {"khdw", "khdw"}, {"xsy", "czy"},
                                                          {"dz", "dz"},      {"dh", "dh"},     {"lxr", "lxr"},
                                                          {"lxdh", "lxdh"},  {"yb", "yb"}};
    for (const auto& c : copied)
        SetFieldText(cds_gkbjml, QString::fromLatin1(c.first), prospect.text(QString::fromLatin1(c.second)));
}

void Tgkbjnrf::chooseVehicle() {
    // The line must accept changes before the picker and the copies below write to it. A line
    // already being inserted or edited is left in that state, so its unsaved values stay.
    if (cds_gkbjcl->IsEmpty())
        cds_gkbjcl->Append();
    else if (cds_gkbjcl->State() == dsBrowse)
        cds_gkbjcl->Edit();
    const QString caption = QStringLiteral("提示");
    if (rbInStock->isChecked()) {
        // The stock picker of the stock subsystem writes the chosen chassis number into the line.
        if (std::unique_ptr<QWidget> picker{Forms().create(QStringLiteral("Tkcf"))};
            auto* d = qobject_cast<QDialog*>(picker.get())) {
            // The picker is created by name and knows nothing of this form, so the properties tell
            // it who is calling and which dataset to write to. It is destroyed at the end of this
            // block.
            d->setProperty("CallerMode", QStringLiteral("gkbjnrf"));
            d->setProperty("TargetDataSet", QVariant::fromValue<QObject*>(cds_gkbjcl));
            ExecModal(*d);
        }
        // The car is looked up by the chassis number now in the line. If the picker could not be
        // created, that is the number the line held before.
        PrivateQuery car;
        if (!car.open(TrafficSql("stock_vehicle"),
                      {{QStringLiteral("dph"), FieldText(cds_gkbjcl, QStringLiteral("dph"))}})) {
            MessageBox(QStringLiteral("没有找到相关车辆信息。"), caption, MsgIcon::Information);
            if (QWidget* c = control(QStringLiteral("lxr"))) c->setFocus();
            return;
        }
        // The car's xsj becomes the line's read-only xsjg; the actual price sjjg is left to the
        // operator. The remaining fields have the same names on both sides.
        SetFieldText(cds_gkbjcl, QStringLiteral("xsjg"), car.text(QStringLiteral("xsj")));
        for (const char* f : {"cx", "xh", "ys", "dph"})
            SetFieldText(cds_gkbjcl, QString::fromLatin1(f), car.text(QString::fromLatin1(f)));
        return;
    }
    // A car to order needs an authorisation for the dealer; without one the price list is not
    // offered. The authorised series are passed on to the picker.
    PrivateQuery companies;
    if (!companies.open(TrafficSql("authorised_sales_companies"), {{QStringLiteral("jxsh"), DealerCode}})) {
        MessageBox(QStringLiteral("没有授权车系,请和厂家联系授权。"), caption, MsgIcon::Information);
        return;
    }
    // The price-list picker of the pricing subsystem puts the chosen material number here.
    if (std::unique_ptr<QWidget> picker{Forms().create(QStringLiteral("Tpzjgf"))};
        auto* d = qobject_cast<QDialog*>(picker.get())) {
        d->setProperty("CallerMode", QStringLiteral("gkbjnrf"));
        d->setProperty("AuthorisedSeries", companies.text(QStringLiteral("sqcx")));
        ExecModal(*d);
        // The picker is destroyed when this block ends, so its answer has to be fetched here,
        // after it has closed.
        materialNo->setText(d->property("ChosenMaterialNo").toString());
    }
    PrivateQuery price;
    if (!price.open(TrafficSql("price_row_of_material"),
                    {{QStringLiteral("wlh"), materialNo->text().trimmed()}})) {
        MessageBox(QStringLiteral("没有找到该物料号的相关信息。"), caption, MsgIcon::Information);
        if (QWidget* c = control(QStringLiteral("lxr"))) c->setFocus();
        return;
    }
    SetFieldText(cds_gkbjcl, QStringLiteral("xsjg"), price.text(QStringLiteral("xsj")));
    for (const char* f : {"cx", "xh", "ys"})
        SetFieldText(cds_gkbjcl, QString::fromLatin1(f), price.text(QString::fromLatin1(f)));
}

void Tgkbjnrf::addLine(ClientDataSet* lines, DataGrid* grid) {
    grid->setEditable(true);
    lines->Append();
}

void Tgkbjnrf::deleteLine(ClientDataSet* lines) {
    // Deletes without a question, and does nothing on an empty tab.
    if (lines->Active() && !lines->IsEmpty()) lines->Delete();
}

void Tgkbjnrf::addAccessory() {
    accessoryGrid->setEditable(true);
    // The decoration pickers belong to the pricing subsystem; they append the chosen item here.
    QString mode;
    // Anything but "1", including no answer at all, leads to the catalogue picker. Only that one
    // needs the catalogue, which is loaded before the form is created.
    QueryString(TrafficSql("decoration_switch"), QStringLiteral("mc"), mode,
                {{QStringLiteral("jxsh"), DealerCode}});
    const QString picker =
        mode == QLatin1String("1") ? QStringLiteral("Tzhclkcglf") : QStringLiteral("Thtzhxzf");
    if (mode != QLatin1String("1"))
        OpenWith(*dm->cds_zscl, TrafficSql("decoration_catalogue"), {{QStringLiteral("jxsh"), DealerCode}});
    std::unique_ptr<QWidget> form(Forms().create(picker));
    if (!form) {
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    form->setProperty("CallerMode", QStringLiteral("gkbjzsf"));
    form->setProperty("TargetDataSet", QVariant::fromValue<QObject*>(cds_gkbjjp));
    // A dialog is run to its end and destroyed on return; a form that is not a dialog goes on to
    // be shown without blocking the quote.
    if (auto* d = qobject_cast<QDialog*>(form.get())) {
        ExecModal(*d);
        return;
    }
    // The stock picker stays open beside the quote (a window of its own, closed with the quote).
    form->setParent(this, form->windowFlags() | Qt::Window);
    // From here Qt owns the window: it deletes itself when closed, or goes with this dialog as its
    // child. Hence release() below, since the unique_ptr would otherwise destroy the window as
    // soon as this method returns.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form.release()->show();
}

void Tgkbjnrf::stampLines() {
    // The lines carry their quote's number.
    const QString zyh = FieldText(cds_gkbjml, QStringLiteral("zyh"));
    for (ClientDataSet* lines : {cds_gkbjcl, cds_gkbjbx, cds_gkbjjp, cds_gkbjsp, cds_gkbjsf}) {
        // A line still being typed is posted first, so that moving through the rows starts from a
        // settled state.
        lines->CheckBrowseMode();
        // Only lines with a different number are touched, so lines already stamped are not marked
        // as changed. If a new quote draws another number on a second attempt, its lines follow
        // it. Each dataset is left standing at its end.
        for (lines->First(); !lines->Eof(); lines->Next())
            if (FieldText(lines, QStringLiteral("zyh")) != zyh) {
                lines->Edit();
                lines->FieldByName(QStringLiteral("zyh")).SetAsString(zyh);
                lines->Post();
            }
    }
}

// The write for approval and withdrawal. It does not pass through beforeApply, so a change of
// status neither draws a number nor recomputes the total.
bool Tgkbjnrf::applyQuote(const QString& failText) {
    stampLines();
    return ApplyOrTell(cds_gkbjml, failText);
}

// The platform's save: the delivery date refused with a warning, the quote numbered and its lines
// stamped after the checks, the outcome told in its words; a quote left unapproved closes.
void Tgkbjnrf::saveQuote() {
    // A date typed and not yet left is checked as leaving the box would check it.
    if (!check_rq()) return;
    save();
}

bool Tgkbjnrf::checkRules() {
    if (!IsValidYmd(FieldText(cds_gkbjml, QStringLiteral("yjjcrq")))) {
        MessageBox(QStringLiteral("预计交车日期输入有误，请重新输入！"), QStringLiteral("警告"),
                   MsgIcon::Warning);
        return false;
    }
    // Posts the vehicle line, so that the price tested is the one just typed.
    cds_gkbjcl->CheckBrowseMode();
    const QString priceText = FieldText(cds_gkbjcl, QStringLiteral("sjjg"));
    bool ok = true;
    // An empty price is allowed and counts as 0 in beforeApply. "158000" passes, "12a" raises the
    // error below. Testing here lets beforeApply convert without a check of its own, and stops the
    // save before a number is drawn.
    if (!priceText.isEmpty()) priceText.toDouble(&ok);
    if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(priceText));
    return true;
}

void Tgkbjnrf::beforeApply() {
    const QString priceText = FieldText(cds_gkbjcl, QStringLiteral("sjjg"));
    const double price = priceText.isEmpty() ? 0 : priceText.toDouble();
    if (cds_gkbjml->State() == dsBrowse) cds_gkbjml->Edit();
    if (OpenMode == QLatin1String("new")) {
        // The number is drawn only after the checks have passed, so a refused save uses none up.
        const QString number = DrawZyh(QStringLiteral("gkbjml"));
        SetFieldText(cds_gkbjml, QStringLiteral("jxsh"), DealerCode);
        SetFieldText(cds_gkbjml, QStringLiteral("jxsjc"), DealerShortName);
        SetFieldText(cds_gkbjml, QStringLiteral("zyh"), number);
        // The quote takes the date of saving, which replaces the date set when it was started from
        // a prospect. The salesperson likewise becomes the operator who saves.
        SetFieldText(cds_gkbjml, QStringLiteral("bjrq"), ServerDateCompact);
        SetFieldText(cds_gkbjml, QStringLiteral("zt"), QStringLiteral("1"));
        SetFieldText(cds_gkbjml, QStringLiteral("xsy"), OperatorName);
    }
    // The total is the car's actual price; the other lines do not enter it.
    cds_gkbjml->FieldByName(QStringLiteral("hjje")).SetAsFloat(price);
    // Must follow the numbering above, since the lines copy zyh from the header.
    stampLines();
}

void Tgkbjnrf::afterSave() {
    // Read before the refresh, which reloads the very dataset this form is bound to and may leave
    // another row current.
    const QString zt = FieldText(cds_gkbjml, QStringLiteral("zt"));
    list_->refresh();
    // Status "1" closes the editor, and a new quote has just been given it, so one opened as "new"
    // is not numbered again after a successful save. With any other status the form stays open and
    // cannot save again.
    setClosedBySave(zt == QLatin1String("1"));
    if (zt != QLatin1String("1")) saveAction->setEnabled(false);
}

void Tgkbjnrf::approveQuote() {
    if (!cds_gkbjml->Active() || cds_gkbjml->IsEmpty()) return;
    const QString caption = QStringLiteral("提示");
    // A text comparison: "2" stops here, "1" or an empty status goes on to the question.
    if (FieldText(cds_gkbjml, QStringLiteral("zt")) > QLatin1String("1")) {
        MessageBox(QStringLiteral("该顾客商谈报价信息已经审核."), caption, MsgIcon::Information);
        return;
    }
    if (MessageBox(QStringLiteral("要审核该顾客商谈报价信息吗？"), caption, MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    SetFieldText(cds_gkbjml, QStringLiteral("zt"), QStringLiteral("2"));
    // The form closes only after a successful write; otherwise it stays open on the quote.
    if (!applyQuote(QStringLiteral("顾客商谈报价审核失败。"))) return;
    MessageBox(QStringLiteral("顾客商谈报价审核成功。"), caption, MsgIcon::Information);
    accept();
}

// The status is not tested here: FormShow enables the action only for an existing quote whose
// status is not "1". Withdrawing sets it back to "1", with which the list again allows saving and
// deleting.
void Tgkbjnrf::withdrawQuote() {
    if (!cds_gkbjml->Active() || cds_gkbjml->IsEmpty()) return;
    const QString caption = QStringLiteral("提示");
    if (MessageBox(QStringLiteral("要撤销该顾客商谈报价信息吗？"), caption, MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    SetFieldText(cds_gkbjml, QStringLiteral("zt"), QStringLiteral("1"));
    if (!applyQuote(QStringLiteral("顾客商谈报价撤销失败。"))) return;
    MessageBox(QStringLiteral("顾客商谈报价撤销成功。"), caption, MsgIcon::Information);
    accept();
}

} // namespace tarvik

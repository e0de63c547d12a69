/*
 * Works the decoration catalogue through one shared dataset, dm->cds_zscl: the list form fills it
 * from its filters, and the entry form edits whichever row is current in it. The list therefore
 * has to put the dataset into insert or edit state before it opens the entry form, which binds its
 * controls and applies the change on saving. Deleting applies at once and refreshes the list. The
 * spreadsheet import loads through the same dataset, with a private query beside it for its own
 * reads. Closing the list closes the dataset.
 */
#include "decorations/zscl.h"

#include "core/datam.h"
#include "core/importtemplate.h"
#include "core/keyedimport.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "decorations/zsrules.h"
#include "decorations/zssql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The file's twelve columns in their order, with the catalogue column each fills.
struct CatalogueColumn {
    const char* title;
    const char* field;
    ImportCellKind kind;
};
// Both the template's titles and the import layout are built from this table, so a change of order
// or title here changes the two together; workbooks made from an earlier template would then no
// longer match.
const CatalogueColumn kImportColumns[12] = {
    {"编号", "zsdm", ImportCellKind::Text},       {"二网编号", "fgsh", ImportCellKind::Text},
    {"适用车型", "lb", ImportCellKind::Untrimmed}, {"名称", "mc", ImportCellKind::Text},
    {"进价", "dj", ImportCellKind::Amount},       {"销售价", "xsj", ImportCellKind::Amount},
    {"单位", "dw", ImportCellKind::Text},         {"规格", "gg", ImportCellKind::Text},
    {"工时数", "gss", ImportCellKind::Amount},    {"供应商", "gysmc", ImportCellKind::Text},
    {"备注", "memo", ImportCellKind::Text},       {"所属(本店,中心)", "clss", ImportCellKind::Text},
};
// Counted from zero, like the table's own columns 0 to 11, so the verdict stays clear of the
// imported data.
constexpr int kVerdictColumn = 14; // column 15 of the sheet

} // namespace

QStringList CatalogueImportTitles() {
    QStringList titles;
    for (const CatalogueColumn& c : kImportColumns)
        titles << S(c.title);
    return titles;
}

QString WriteCatalogueTemplate(const QString& folder) {
    return WriteImportTemplate(folder, S("装饰材料导入模板"), QStringLiteral("sheet1"), CatalogueImportTitles());
}

// Only describes the layout; ImportKeyedRows does the reading and writing. The dealer code is no
// column of the file and travels in the run instead.
bool ImportCatalogue(const CatalogueImportRun& run, ClientDataSet& catalogue, ClientDataSet& scratch) {
    KeyedImportLayout layout;
    layout.table = QStringLiteral("b_zscl");
    layout.titles = CatalogueImportTitles();
    for (const CatalogueColumn& c : kImportColumns) {
        layout.columns.append({c.field, c.kind});
        // Every file column goes on the overwrite list, the key zsdm included, so a column added
        // to the table needs no second entry here.
        layout.overwritten << QLatin1String(c.field);
    }
    layout.keyFields = QStringList{QStringLiteral("zsdm")};
    layout.verdictColumn = kVerdictColumn;
    // A price or labour-hour cell that is no number fails its line.
    layout.prepare = [](ImportLine& line) {
        for (const CatalogueColumn& c : kImportColumns) {
            if (c.kind != ImportCellKind::Amount) continue;
            const QVariant v = line.value(QLatin1String(c.field));
            // Only the type is tested: an Amount value that is still text was not turned into a
            // number. With "abc" under 进价 the message reads “进价”不是数字：abc. Both arguments go into
            // one arg call, so a "%1" typed in the cell is not replaced in turn.
            if (v.typeId() == QMetaType::QString) return S("“%1”不是数字：%2").arg(S(c.title), v.toString());
        }
        // An empty answer lets the line through; other text is the reason it fails.
        return QString();
    };
    return ImportKeyedRows(layout, {run.path, run.overwrite, run.dealerCode}, catalogue, scratch);
}

// --- the list

Tzsclf::Tzsclf()
    : ListForm({.formName = QStringLiteral("zsclf"),
                .caption = S("装潢材料"),
                .dataSet = dm->cds_zscl,
                .layoutKey = QStringLiteral("zscl"),
                .keyFields = QStringLiteral("jxsh;zsdm")}) {
    bh_edit = NamedFilter(this, S("编号"), new QLineEdit, "bh_edit");
    mc_edit = NamedFilter(this, S("材料名称"), new QLineEdit, "mc_edit");
    lb_edit = NamedFilter(this, S("类别"), new QLineEdit, "lb_edit");
    fgsh_edit = NamedFilter(this, S("销售网点"), new QLineEdit, "fgsh_edit");
    // The supplier list is passed as a function, so DealerCode is read when the list is queried,
    // not when the form is built.
    gysmc_cmb = NamedFilter(this, S("供应商"), TypedList([] {
                              return DistinctValues(ZsSql("catalogue_suppliers"),
                                                    {{QStringLiteral("jxsh"), DealerCode}});
                          }), "gysmc_cmb");
    clss_cmb = NamedFilter(this, S("所属"), new QComboBox, "clss_cmb");
    // The blank first entry means no restriction, because AddEqualsTerm adds nothing for blank
    // text.
    clss_cmb->addItems({QString(), S("本店"), S("中心")});
    yt_cmb = NamedFilter(this, S("用途"), new QComboBox, "yt_cmb");
    // There is no blank entry here: the first one, 专用, is selected from the start, and buildQuery
    // always applies one of the two conditions.
    yt_cmb->addItems({S("专用"), S("通用")});
    drms_cmb = NamedFilter(this, S("导入模式"), new QComboBox, "drms_cmb");
    drms_cmb->addItems({S("覆盖导入"), S("跳过导入")});

    SearchAction = addAction({.caption = S("检索"), .rightCode = QStringLiteral("S010201")}, [this] { search(); });
    HelpAction = addAction({.caption = S("帮助")}, [] {});
    CloseAction = addCloseAction(S("关闭"));
    NewAction = addAction({.caption = S("增加"), .rightCode = QStringLiteral("S010202")}, [this] { NewClick(); });
    OpenAction = addAction({.caption = S("打开"), .rightCode = QStringLiteral("S010203")}, [this] { OpenClick(); });
    DeleteAction =
        addAction({.caption = S("删除"), .rightCode = QStringLiteral("S010204")}, [this] { DeleteClick(); });
    ImportAction = addAction({.caption = S("导入")}, [this] { ImportClick(); });
    ExportAction = addAction({.caption = S("导出")}, [this] {
        if (HasRows(dataSet())) ExportGridToFile(dataSet(), grid());
    });
    TemplateAction = addAction({.caption = S("模板")}, [this] { TemplateClick(); });
    grid()->setColumns({{"fgsh", S("销售网点")},
                        {"clss", S("所属")},
                        {"zsdm", S("编号")},
                        {"lb", S("类别")},
                        {"gg", S("型号")},
                        {"mc", S("材料名称")},
                        {"dj", S("进价")},
                        {"zdxsj", S("最低售价")},
                        {"xsj", S("销售价")},
                        {"dw", S("单位")},
                        {"gss", S("工时")},
                        {"gysmc", S("供应商")},
                        {"memo", S("备注")}});
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    // A branch user is pinned to the own branch: buildQuery reads this box like a typed filter, so
    // making it read-only is what fixes the restriction. With an empty BranchCode the box stays
    // free.
    if (!BranchCode.isEmpty()) {
        fgsh_edit->setText(BranchCode);
        fgsh_edit->setReadOnly(true);
    }
    // The dataset belongs to the data module and outlives the form, so it has to be closed
    // explicitly.
    releaseWhenClosed([] { dm->cds_zscl->Close(); });
}

Tzsclf::~Tzsclf() = default;

// Code, branch, supplier and owner must match exactly, while name and category match anywhere in
// the text. A blank box adds no condition.
QueryBuilder Tzsclf::buildQuery() {
    QueryBuilder q(ZsSql("catalogue"), {{QStringLiteral("jxsh"), DealerCode}});
    AddEqualsTerm(q, QStringLiteral("zsdm"), QStringLiteral("zsdm"), bh_edit->text());
    AddContainsTerm(q, QStringLiteral("mc"), QStringLiteral("mc"), mc_edit->text());
    AddContainsTerm(q, QStringLiteral("lb"), QStringLiteral("lb"), lb_edit->text());
    AddEqualsTerm(q, QStringLiteral("fgsh"), QStringLiteral("fgsh"), fgsh_edit->text());
    AddEqualsTerm(q, QStringLiteral("gysmc"), QStringLiteral("gysmc"), gysmc_cmb->text());
    AddEqualsTerm(q, QStringLiteral("clss"), QStringLiteral("clss"), clss_cmb->currentText());
    // The dealer's value is bound a second time under the name own, since jxsh is already a
    // parameter of the base statement. The other choice takes rows whose jxsh is null or empty.
    if (yt_cmb->currentText() == S("专用"))
        q.where(QStringLiteral("jxsh = :own"), {{QStringLiteral("own"), DealerCode}});
    else
        q.where(QStringLiteral("coalesce(jxsh, '') = ''"));
    return q;
}

void Tzsclf::NewClick() {
    ClientDataSet* ds = dataSet();
    // Appending needs an open dataset, so a search is run first if none has been. If the dataset
    // is still closed afterwards, nothing is added.
    if (!ds->Active()) search();
    if (!ds->Active()) return;
    ds->Append();
    // The entry form has no control for jxsh, so the owner must be set here. A new row is the
    // dealer's own even while the list shows 通用.
    ds->FieldByName(QStringLiteral("jxsh")).SetValue(DealerCode);
    Tzsclnrf entry(this);
    ExecModal(entry);
}

void Tzsclf::OpenClick() {
    ClientDataSet* ds = dataSet();
    if (!HasRows(ds)) return;
    ds->Edit();
    Tzsclnrf entry(this);
    ExecModal(entry);
}

void Tzsclf::DeleteClick() {
    ClientDataSet* ds = dataSet();
    // HasRows is tested first, so an empty list does not raise the question.
    if (!HasRows(ds) || !AskYes(S("确认要删除该装潢材料吗？"))) return;
    if (!DeleteOnServer(*ds)) {
        Say(S("该该装潢材料信息删除失败。"));
        return;
    }
    Say(S("该该装潢材料信息删除成功。"));
    // Reached only after a successful delete; on failure DeleteOnServer has already taken the
    // local delete back.
    refresh();
}

void Tzsclf::ImportClick() {
    const QString path = OpenFileDialog(S("Excel文件|*.xls;*.xlsx"));
    if (path.trimmed().isEmpty()) return;
    // The members are filled by position: path, dealer code, overwrite. The mode is recognised by
    // its caption, so the text must stay equal to the entry in drms_cmb.
    CatalogueImportRun run{path, DealerCode, drms_cmb->currentText() == S("覆盖导入")};
    PrivateQuery scratch;
    if (ImportCatalogue(run, *dm->cds_zscl, scratch.ds())) ShellOpen(path); // the workbook with its verdicts
}

void Tzsclf::TemplateClick() {
    WriteCatalogueTemplate(DesktopDir);
}

// --- the entry form

namespace {

enum class Kind { Text, Upper, Number, Owner };
struct EntryField {
    const char* field;
    const char* label;
    Kind kind;
};
// The order is the order on screen, two fields to a row. SaveClick relies on clss_cmb, so the
// table must keep its Owner entry.
const EntryField kEntryFields[] = {
    {"zsdm", "编号", Kind::Text},   {"lb", "适用车型", Kind::Text}, {"mc", "材料名称", Kind::Text},
    {"dj", "进价", Kind::Number},   {"dw", "单位", Kind::Text},     {"memo", "备注", Kind::Text},
    {"fgsh", "销售网点", Kind::Upper}, {"xsj", "销售价", Kind::Number}, {"gss", "工时", Kind::Number},
    {"gg", "型号", Kind::Text},     {"gysmc", "供应商", Kind::Text}, {"zdxsj", "最低售价", Kind::Number},
    {"clss", "所属", Kind::Owner},
};

} // namespace

// Builds one bound control per table entry, named after its field. The controls act on the
// dataset's current row, so the caller chooses the row and its state beforehand.
Tzsclnrf::Tzsclnrf(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("zsclnrf"));
    setWindowTitle(S("装潢材料"));
    ClientDataSet* ds = dm->cds_zscl;
    auto* layout = new QVBoxLayout(this);
    QToolBar* bar = TopToolBar(this, layout);
    SaveAction = AddToolAction(this, bar, S("保存"), [this] { SaveClick(); });
    HelpAction = AddToolAction(this, bar, S("说明"), [] {});
    CloseAction = AddToolAction(this, bar, S("关闭"), [this] { reject(); });
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int n = 0;
    clss_cmb = nullptr;
    for (const EntryField& f : kEntryFields) {
        const QString name = QLatin1String(f.field);
        QWidget* c = nullptr;
        if (f.kind == Kind::Owner) {
            clss_cmb = new DBComboBox(this);
            clss_cmb->setDataField(ds, name);
            clss_cmb->setItems({S("本店"), S("中心")});
            clss_cmb->setListOnly(true);
            c = clss_cmb;
        } else if (f.kind == Kind::Number) {
            auto* e = new DigitEdit(this);
            // The point is allowed in addition so that prices and hours can have decimals.
            e->setExtraChars(QStringLiteral("."));
            e->setDataField(ds, name);
            c = e;
        } else {
            auto* e = new DBEdit(this);
            e->setDataField(ds, name);
            if (f.kind == Kind::Upper) UpperCaseInput(e);
            c = e;
        }
        c->setObjectName(name);
        controls_.insert(name, c);
        // Label and control share a cell pair: n = 3 gives row 1, label in column 2, control in
        // column 3; the thirteenth field, n = 12, stands alone on the left of row 6.
        grid->addWidget(new QLabel(S(f.label), this), n / 2, (n % 2) * 2, Qt::AlignRight);
        grid->addWidget(c, n / 2, (n % 2) * 2 + 1);
        ++n;
    }
    watchDataSet(ds);
    setCloseQuestion(S("确实要放弃修改吗？"), S("警告信息"));
}

// Answers null for a field that has no control on the form.
QWidget* Tzsclnrf::control(const QString& field) const {
    return controls_.value(field);
}

void Tzsclnrf::SaveClick() {
    ClientDataSet* ds = dm->cds_zscl;
    // The owner is the one field checked before saving; other problems show up when the change is
    // applied.
    if (ds->FieldByName(QStringLiteral("clss")).AsString().trimmed().isEmpty()) {
        Say(S("所属不能为空，请重输。"));
        clss_cmb->setFocus();
        return;
    }
    bool saved = false;
    try {
        saved = ApplyChanges(*ds);
    } catch (const Error&) {
        LogCaught();
    }
    if (!saved) {
        Say(S("信息保存失败,请检查编号是否重复。"));
        return;
    }
    Say(S("信息保存成功。"));
    ReopenQuietly(*ds);
    accept();
}

} // namespace tarvik

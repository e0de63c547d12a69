/*
 * Lists the dealer's receiving notes and starts the work done on them: entry, editing, deletion,
 * printing, statistics and file import. The query from buildQuery feeds the list in cds_rkd.
 * Opening or printing a note reads its header and lines again into cds_rkml and cds_rknr, keyed by
 * the current list row, and the editor and the printout work on those two sets. They must
 * therefore be filled before showEditor is called.
 */
#include "stock/clrk.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/listdialog.h"
#include "pricing/pricingui.h"
#include "stock/rkdxj.h"
#include "stock/rkimport.h"
#include "stock/rkrules.h"
#include "stock/rksql.h"
#include "platform/text/utf8.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tarvik {

namespace {


ClientDataSet* ownDataSet(QObject* owner, const char* name, const char* provider) {
    return ReceivingDataSet(owner, name, provider, true);
}

// Trimmed, so that padding in a stored value upsets neither the status comparison in deleteNote
// nor the keys passed on to queries.
QString text(ClientDataSet* ds, const char* field) {
    return ds->FieldByName(QLatin1String(field)).AsString().trimmed();
}

} // namespace

Tclrkf::Tclrkf(QWidget* parent)
    : ListForm({.formName = QStringLiteral("clrkf"),
                .caption = S("车辆入库"),
                .dataSet = ownDataSet(nullptr, "cds_rkd", "dsp_rkd"),
                .layoutKey = QStringLiteral("clrk"),
                .keyFields = QStringLiteral("zyh")},
               parent),
      cds_rkd(dataSet()) {
    // The base form needs its dataset while it is being constructed, when this object cannot yet
    // serve as an owner. The set is therefore created without one and handed to the form here,
    // which then deletes it with its other children.
    cds_rkd->setParent(this);
    cds_rkml = ownDataSet(this, "cds_rkml", "dsp_rkml");
    cds_rknr = ownDataSet(this, "cds_rknr", "dsp_rknr");
    cds_rkcltj = ownDataSet(this, "cds_rkcltj", "dsp_pub");
    DecodeReceivingStatus(cds_rkd, false);
    DecodeReceivingStatus(cds_rkcltj, true);
    DecodeReceivingStatus(cds_rknr, true);

    // The date passed is a week before the server's day, not the workstation's: on 20 March it is
    // 13 March.
    placeNoteFilters(*this, S("拷车日期"), ServerToday().addDays(-7));
    dph_edit = addFilter(S("底盘号"), new QLineEdit);
    dph_edit->setObjectName(QStringLiteral("dph_edit"));
    UpperCaseInput(dph_edit);
    mode_cmb = addFilter(S("导入方式"), new QComboBox);
    mode_cmb->setObjectName(QStringLiteral("mode_cmb"));
    // overwriteImport tests for index 0, so the overwriting entry must stay first. The preset
    // index 1 makes skipping the default, and overwriting has to be picked deliberately.
    mode_cmb->addItems({S("覆盖导入"), S("跳过导入")});
    mode_cmb->setCurrentIndex(1);

    SearchAction = addAction({.caption = S("检索"),
                              .rightCode = QStringLiteral("B050101"),
                              .busyText = S("正在检索数据，请稍候…… ")},
                             [this] { search(); });
    NewAction =
        addAction({.caption = S("新建"), .rightCode = QStringLiteral("B050102")}, [this] { newNote(); });
    OpenAction =
        addAction({.caption = S("打开"), .rightCode = QStringLiteral("B050103")}, [this] { openNote(); });
    DeleteAction =
        addAction({.caption = S("删除"), .rightCode = QStringLiteral("B050104")}, [this] { deleteNote(); });
    StatAction = addAction({.caption = S("统计"), .rightCode = QStringLiteral("B050105")},
                           [this] { vehicleStatistics(); });
    ExportAction = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B050106")}, [this] {
        if (HasRows(cds_rkd)) exportList();
    });
    PrintAction =
        addAction({.caption = S("打印"), .rightCode = QStringLiteral("B050107")}, [this] { printNote(); });
    ImportAction = addAction({.caption = S("导入")}, [this] { importFile(); });
    TemplateAction = addAction({.caption = S("模板")}, [this] { writeTemplate(); });
    CloseAction = addCloseAction(S("关闭"));

    grid()->setColumns({{"zyh", S("入库单号")},
                        {"ghdw", S("供货单位")},
                        {"rkrq", S("拷车日期")},
                        {"zt", S("状态")},
                        {"jhy", S("接货员")},
                        {"ydh", S("运单号")},
                        {"pch", S("批次号")},
                        {"rks", S("入库数")},
                        {"fgsh", S("销售网点")},
                        {"fgsjc", S("网点简称")},
                        {"ysr", S("验收人")},
                        {"ysrksj", S("验收时间")},
                        {"memo", S("备注")}});
    // Runs the action rather than openNote itself, so a double click takes the same path as the
    // button.
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] { OpenAction->run(); });
    // Only an empty result gets a text from here: 0 rows give "共检索到<0>条记录", while 5 rows give an
    // empty string.
    countText = [](int rows) {
        return rows == 0 ? S("共检索到<") + QStringLiteral("0") + S(">条记录") : QString();
    };
    // While the list is open the wheel steps through rows like the arrow keys, in every window.
    new WheelAsArrowKeys(this);
}

Tclrkf::~Tclrkf() = default;

bool Tclrkf::overwriteImport() const {
    return mode_cmb->currentIndex() == 0;
}

// Builds the list query from the dealer, the shared note filters and this form's own chassis
// filter, sorted by note number.
QueryBuilder Tclrkf::buildQuery() {
    QueryBuilder q(ReceivingSql("rk_search"), {{QStringLiteral("jxsh"), DealerCode}});
    addTerms(q);
    // The chassis number is stored on the lines, not on the note. With exists, a note holding
    // three matching vehicles is still listed once, where a join would return it three times.
    q.optional(
        QStringLiteral("exists (select 1 from jxsrknr n where n.zyh = jxsrkml.zyh and n.dph like :dph)"),
        QStringLiteral("dph"), Contains(dph_edit->text().trimmed()));
    q.orderBy(QStringLiteral("zyh"));
    return q;
}

// Loads one stored note for the editor or the printout. The header is looked up by dealer and note
// number, the lines by note number alone.
void Tclrkf::openHeader(const QString& jxsh, const QString& zyh) {
    const Params key{{QStringLiteral("jxsh"), jxsh}, {QStringLiteral("zyh"), zyh}};
    OpenWith(*cds_rkml, ReceivingSql("rk_note"), key);
    OpenWith(*cds_rknr, ReceivingSql("rk_lines"), {{QStringLiteral("zyh"), zyh}});
}

// The editor works directly on cds_rkml and cds_rknr, so the caller fills them first: newNote with
// a fresh header and mode "xj", openNote with a stored note and mode "xg". The searchList callback
// lets the editor refresh the list behind it. The hook runs last, when mode and callback are
// already set.
void Tclrkf::showEditor(const QString& mode) {
    Trkdxjf editor(cds_rkml, cds_rknr, this);
    editor.EditMode = mode;
    editor.searchList = [this] { search(); };
    if (beforeEditorShown) beforeEditorShown(editor);
    ExecModal(editor);
}

void Tclrkf::newNote() {
    // A note number that no note has: the header opens empty.
    OpenWith(*cds_rkml, ReceivingSql("rk_note_empty"));
    OpenWith(*cds_rknr, ReceivingSql("rk_lines_empty"));
    QString date;
    GetServerDate(&date, nullptr, true);
    // The values below go into the record begun here, so Append has to come before the first
    // assignment. The note number is drawn now, before the editor appears, and the receiver and
    // the person taking delivery are both preset to the current operator.
    cds_rkml->Append();
    cds_rkml->FieldByName(QStringLiteral("zyh")).SetAsString(Trkdxjf::getzyh());
    cds_rkml->FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
    cds_rkml->FieldByName(QStringLiteral("rkrq")).SetAsString(ServerDateCompact);
    cds_rkml->FieldByName(QStringLiteral("rkr")).SetAsString(OperatorName);
    cds_rkml->FieldByName(QStringLiteral("jhy")).SetAsString(OperatorName);
    cds_rkml->FieldByName(QStringLiteral("rklx")).SetAsString(S("厂家入库"));
    showEditor(QStringLiteral("xj"));
}

void Tclrkf::openNote() {
    if (!HasRows(cds_rkd)) return;
    // The dealer is taken from the list row and not from DealerCode, so header and row are sure to
    // belong together.
    openHeader(text(cds_rkd, "jxsh"), text(cds_rkd, "zyh"));
    showEditor(QStringLiteral("xg"));
}

void Tclrkf::deleteNote() {
    if (!HasRows(cds_rkd)) return;
    // Only status "0" may be deleted; every other value, a blank one included, is refused with
    // this message.
    if (text(cds_rkd, "zt") != QLatin1String("0")) {
        Say(S("该入库单已经验收不能删除。"));
        return;
    }
    // The list is searched again only if the deletion reports success; otherwise the rows and the
    // current position stay as they are.
    if (DeleteReceivingNote(text(cds_rkd, "zyh"))) search();
}

// Uses the same shared filters as the list but does not read dph_edit, so the chassis box does not
// narrow the statistics. Sorting by note and then chassis keeps the vehicles of one note together.
void Tclrkf::vehicleStatistics() {
    QueryBuilder q(ReceivingSql("rk_stats"), {{QStringLiteral("jxsh"), DealerCode}});
    addTerms(q);
    q.orderBy(QStringLiteral("zyh, dph"));
    OpenWith(*cds_rkcltj, q.sql(), q.params());
    // The received vehicles of the period, one per row.
    ListDialog shown(cds_rkcltj,
                     {{"zyh", S("入库单号")},
                      {"rkrq", S("入库日期")},
                      {"ghdw", S("供货单位")},
                      {"jhy", S("接货员")},
                      {"dph", S("底盘号")},
                      {"cx", S("车系")},
                      {"xh", S("车型")},
                      {"clys", S("颜色")},
                      {"wlh", S("物料号")},
                      {"fdjh", S("发动机号")},
                      {"hgzh", S("合格证号")},
                      {"jj", S("进价")},
                      {"zt", S("状态")}},
                     S("车辆统计"), this);
    shown.setObjectName(QStringLiteral("rkcltj_dialog"));
    ExecModal(shown);
}

void Tclrkf::printNote() {
    if (!HasRows(cds_rkd)) return;
    openHeader(text(cds_rkd, "jxsh"), text(cds_rkd, "zyh"));
    // The list may be older than the database. If the note has gone since the search, the header
    // comes back empty and nothing is printed.
    if (HasRows(cds_rkml)) PrintReceivingNote(cds_rkml, cds_rknr);
}

void Tclrkf::importFile() {
    const QString path = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
    // An empty path means that the file dialog was cancelled.
    if (path.isEmpty()) return;
    ImportReceivingFile(path, overwriteImport());
}

void Tclrkf::writeTemplate() {
    WriteReceivingTemplate(DesktopDir);
}

void Tclrkf::closeEvent(QCloseEvent* event) {
    ListForm::closeEvent(event);
    // The base form decides first whether it may close. If it refuses, the window stays in use and
    // its datasets must remain open.
    if (event->isAccepted()) {
        cds_rkd->Close();
        cds_rkml->Close();
    }
}

} // namespace tarvik

/*
 * Edits one receiving note and its vehicles directly in the two datasets passed in by the caller.
 * The chooser appends a vehicle line from a marked configuration, the line form completes that
 * line, and both leave their work in the shared line dataset. Saving the note then checks that it
 * has vehicles, fills in dealer, count and number, copies the dealer and number to the lines and
 * lets the caller refresh its list. The chooser's marks live in a separate dataset and are not
 * part of the save.
 */
#include "stock/rknr.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "pricing/pricetree.h"
#include "pricing/pricingui.h"
#include "stock/rkrules.h"
#include "stock/rksql.h"
#include "platform/text/utf8.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarvik {

namespace {


// Accepts an empty box because a price bound is optional. Otherwise the whole text must convert,
// so "120" passes while "12.5", "12a" or a number too large for 64 bits is refused.
bool wholeNumberOrEmpty(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    t.toLongLong(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------- the note

Trknrf::Trknrf(ClientDataSet* header, ClientDataSet* lines, QWidget* parent)
    : DocumentForm(header, parent), cds_rkml(header), cds_rknr(lines) {
    setObjectName(QStringLiteral("rknrf"));
    setWindowTitle(S("入库处理"));
    setSaveWords({.failed = S("信息保存失败。"), .saved = S("信息保存成功。")});
    // The header already went to the base class; adding the lines makes them part of the same
    // save.
    addDataSet(cds_rknr);
    setFieldsPerRow(4);
    addField({.field = QStringLiteral("pch"), .label = S("批次号")});
    addField({.field = QStringLiteral("zyh"), .label = S("入库单号"), .readOnly = true});
    addField({.field = QStringLiteral("rkrq"), .label = S("入库日期"), .editor = Editor::Date});
    // The cast relies on Editor::Combo producing a DBComboBox. Changing the editor kind here means
    // changing the cast as well.
    auto* kw = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("kw"), .label = S("仓库"), .editor = Editor::Combo}));
    kw->setListOnly(false);
    // The list is given as a function, not as values read here. It is limited to the current
    // dealer, unlike the supplier list below, which takes no parameters.
    FillOnOpen(kw, [] {
        return DistinctValues(ReceivingSql("rkml_warehouses"), {{QStringLiteral("jxsh"), DealerCode}});
    });
    addField({.field = QStringLiteral("jhy"), .label = S("接货员")});
    addField({.field = QStringLiteral("memo"), .label = S("备注")});
    auto* ghdw = static_cast<DBComboBox*>(
        addField({.field = QStringLiteral("ghdw"), .label = S("供货单位"), .editor = Editor::Combo}));
    ghdw->setListOnly(false);
    FillOnOpen(ghdw, [] { return DistinctValues(ReceivingSql("rkml_suppliers"), {}); });

    line_grid = new DataGrid(this);
    line_grid->setObjectName(QStringLiteral("line_grid"));
    line_grid->setDataSet(cds_rknr);
    line_grid->setColumns({{"dph", S("底盘号")},
                           {"fdjh", S("发动机号")},
                           {"bsxh", S("变速箱号")},
                           {"hgzh", S("合格证号")},
                           {"scrq", S("生产日期")},
                           {"kw", S("库位")},
                           {"jj", S("进价")},
                           {"memo", S("备注")},
                           {"cx", S("车系")},
                           {"xh", S("车型")},
                           {"clys", S("颜色")},
                           {"pzlx", S("配置")},
                           {"wlh", S("物料号")},
                           {"cpms", S("产品描述")}});
    line_grid->setEditable(true);
    // EditAction is assigned further down. The lambda reads the member when a row is
    // double-clicked, so connecting this early does no harm.
    connect(line_grid, &DataGrid::rowDoubleClicked, this, [this] { EditAction->run(); });
    bodyLayout()->addWidget(line_grid, 1);

    AddAction = addAction({.caption = S("增加")}, [this] { addLines(); });
    EditAction = addAction({.caption = S("编辑")}, [this] { editLine(); });
    DeleteAction = addAction({.caption = S("删除")}, [this] { deleteLine(); });
    SaveAction = addAction({.caption = S("保存")}, [this] { saveNote(); });
    CloseAction = addAction({.caption = S("关闭")}, [this] { reject(); });
    resize(900, 600);
}

// The chooser writes straight into cds_rknr, so its vehicles are already in the grid when it
// closes and no dialog result has to be read.
void Trknrf::addLines() {
    Trknrclf chooser(cds_rknr, this);
    ExecModal(chooser);
}

// The line is put into edit state before the form is built on the same dataset, so the form opens
// on an editable record.
void Trknrf::editLine() {
    if (!HasRows(cds_rknr)) return;
    cds_rknr->Edit();
    Trknrbjf form(cds_rknr, this);
    ExecModal(form);
}

// Removes the vehicle from the local line dataset; the server learns of it when the note is saved.
void Trknrf::deleteLine() {
    if (!HasRows(cds_rknr)) return;
    if (!AskYes(S("确认要删除该车辆信息吗？"), S("提示"), false)) return;
    cds_rknr->Delete();
}

// The platform's save: a note without cars refused, the note's dealer, count and number and its cars'
// dealer and number written after the checks, note and cars in one server transaction, the outcome
// told in its words.
void Trknrf::saveNote() {
    save();
}

bool Trknrf::checkRules() {
    // Completes a line that is still being edited, so that the count below and the later save see
    // it.
    cds_rknr->CheckBrowseMode();
    if (cds_rknr->RecordCount() > 0) return true;
    Say(S("请增加要入库的车辆。"));
    return false;
}

// Order matters here: the dealer is set before the number is requested, and the number is stored
// in the header before the lines copy it.
void Trknrf::beforeApply() {
    ClientDataSet& h = *cds_rkml;
    ClientDataSet& l = *cds_rknr;
    // A note opened for entry is already in insert or edit state; one that has gone back to browse
    // must be reopened before its fields can be written.
    if (h.State() == dsBrowse) h.Edit();
    const bool newNote = EditMode == QLatin1String("new");
    // Dealer and outlet are stamped on new notes only, so an existing note keeps those it was
    // created with.
    if (newNote) {
        h.FieldByName(QStringLiteral("jxsh")).SetAsString(DealerCode);
        h.FieldByName(QStringLiteral("fgsh")).SetAsString(BranchCode);
        h.FieldByName(QStringLiteral("fgsjc")).SetAsString(BranchShortName);
    }
    // The count is derived again on each save and not typed: a note with three vehicle lines gets
    // "3", and removing one makes it "2" at the next save.
    h.FieldByName(QStringLiteral("rks")).SetAsString(QString::number(l.RecordCount()));
    // Read back from the header instead of from DealerCode, so that the lines of an existing note
    // follow the note's stored dealer.
    const QString dealer = h.FieldByName(QStringLiteral("jxsh")).AsString().trimmed();
    if (newNote) {
        // The number is reserved over all dealers for the server's month.
        QString date;
        // The first six characters of the server's date become the month part handed to the
        // numbering query. Taking it from the server keeps a wrong client clock out of the number.
        GetServerDate(&date, nullptr, true);
        h.FieldByName(QStringLiteral("zyh"))
            .SetAsString(NextReceivingNoteNumber(h.RemoteServer(), date.left(6), dealer));
    }
    h.Post();
    // The lines carry their note's dealer and number.
    const QString number = h.FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    for (l.First(); !l.Eof(); l.Next()) {
        // Lines that already match are skipped, so they do not become changes to send. When one
        // vehicle is added to a note with five stored lines, only the new one is edited here.
        if (l.FieldByName(QStringLiteral("jxsh")).AsString().trimmed() == dealer &&
            l.FieldByName(QStringLiteral("zyh")).AsString().trimmed() == number)
            continue;
        l.Edit();
        l.FieldByName(QStringLiteral("jxsh")).SetAsString(dealer);
        l.FieldByName(QStringLiteral("zyh")).SetAsString(number);
        l.Post();
    }
}

void Trknrf::afterSave() {
    // The callback is optional, and calling an empty std::function would throw.
    if (refreshList) refreshList();
}

// ---------------------------------------------------------------- the vehicle line

Trknrbjf::Trknrbjf(ClientDataSet* lines, QWidget* parent) : DocumentForm(lines, parent) {
    // Works on the current record of the caller's line dataset. The actions below capture that
    // dataset's pointer, so it must outlive the form.
    setObjectName(QStringLiteral("rknrbjf"));
    setWindowTitle(S("车辆录入"));
    // This form does not write to the server itself: posted values stay in the shared dataset
    // until the note form saves them.
    setCloseQuestionEnabled(false);
    setFieldsPerRow(3);
    // These descriptive fields are filled by the configuration chooser, so they are shown here for
    // reference and cannot be typed over.
    for (const auto& [f, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"cx", "车系"}, {"xh", "车型"}, {"clys", "颜色"}, {"pzlx", "配置"}, {"cpms", "产品描述"}})
        addField({.field = QLatin1String(f), .label = S(label), .readOnly = true});
    for (const auto& [f, label] :
         std::initializer_list<std::pair<const char*, const char*>>{{"dph", "底盘号"},
                                                                    {"fdjh", "发动机号"},
                                                                    {"bsxh", "变速箱号"},
                                                                    {"hgzh", "合格证号"},
                                                                    {"wlh", "物料号"},
                                                                    {"scrq", "生产日期"},
                                                                    {"kw", "库位"},
                                                                    {"jj", "进价"},
                                                                    {"memo", "备注"}}) {
        QWidget* control = addField({.field = QLatin1String(f), .label = S(label)});
        // The cast gives null for controls that are not line edits, which leaves them without the
        // upper-case rule.
        if (auto* edit = qobject_cast<QLineEdit*>(control)) UpperCaseInput(edit);
    }
    // Posts the current values, then reopens the same record so that the operator can go on
    // typing.
    SaveAction = addAction({.caption = S("保存")}, [lines] {
        lines->CheckBrowseMode();
        lines->Edit();
    });
    // The current record is posted before moving. If posting throws, the move is skipped and the
    // error is logged, so the operator stays on the record that caused it. NextAction follows the
    // same order.
    PriorAction = addAction({.caption = S("前一条")}, [lines] {
        try {
            lines->CheckBrowseMode();
            lines->Prior();
        } catch (const std::exception&) {
            LogCaught();
        }
    });
    NextAction = addAction({.caption = S("后一条")}, [lines] {
        try {
            lines->CheckBrowseMode();
            lines->Next();
        } catch (const std::exception&) {
            LogCaught();
        }
    });
    CloseAction = addAction({.caption = S("关闭")}, [this] { reject(); });
}

// ---------------------------------------------------------------- the configuration chooser

Trknrclf::Trknrclf(ClientDataSet* lines, QWidget* parent) : QDialog(parent), lines_(lines) {
    setObjectName(QStringLiteral("rknrclf"));
    setWindowTitle(S("物料配置选择"));
    // Owned by the dialog, so the search result and its marks disappear with it.
    cds_pzjg = ReceivingDataSet(this, "cds_pzjg", "dsp_pzjg", false);
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QGridLayout;
    layout->addLayout(panel);
    // Counts the boxes placed so far, four label and box pairs to a row. The fourth box (n = 3)
    // lands in row 0, columns 6 and 7; the fifth (n = 4) starts row 1 at column 0. The order of
    // the calls below therefore sets the layout.
    int n = 0;
    auto edit = [&](const char* label, const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        panel->addWidget(new QLabel(S(label), this), n / 4, (n % 4) * 2, Qt::AlignRight);
        panel->addWidget(e, n / 4, (n % 4) * 2 + 1);
        ++n;
        return e;
    };
    cx_edit = edit("车系", "cx_edit");
    wlh_edit = edit("物料号", "wlh_edit");
    price_from = edit("价格", "price_from");
    price_to = edit("至", "price_to");
    cpms_edit = edit("产品描述", "cpms_edit");
    xh_edit = edit("车型", "xh_edit");
    ys_edit = edit("颜色", "ys_edit");
    pzlx_edit = edit("配置", "pzlx_edit");
    SearchAction = new FormAction(
        {.caption = S("检索")}, [this] { search(); }, this);
    // After eight boxes n is 8, so the button goes to row 3, under the last box column.
    panel->addWidget(SearchAction->makeButton(this), n / 4 + 1, 7);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("pzjg_grid"));
    grid->setDataSet(cds_pzjg);
    grid->setColumns({{"zt", S("选中标志")},
                      {"cx", S("车系")},
                      {"wlh", S("物料号")},
                      {"cpms", S("产品描述")},
                      {"xh", S("车型")},
                      {"ys", S("颜色")},
                      {"pzlx", S("配置")},
                      {"xsj", S("销售价")},
                      {"memo", S("备注")}});
    // Attached to the open event so that it applies again each time search() reopens the dataset.
    // The value "2" is drawn as a tick and other values as blank; the stored value is untouched.
    cds_pzjg->AfterOpen.connect([](ClientDataSet& d) {
        if (Field* zt = d.FindField(QStringLiteral("zt")))
            zt->SetDisplayDecoder([](const QVariant& v) {
                return v.toString().trimmed() == QLatin1String("2") ? QStringLiteral("√") : QString();
            });
    });
    // A double click elsewhere in the row does nothing, so that browsing the result does not add
    // vehicles by accident.
    connect(grid, &DataGrid::rowDoubleClicked, this, [this] {
        if (grid->currentIndex().column() == grid->modelColumnOf(QStringLiteral("zt")))
            RunGuarded([this] { toggleCurrent(); });
    });
    layout->addWidget(grid, 1);
    resize(900, 560);
}

void Trknrclf::search() {
    // The bounds are checked before the query is built, because toLongLong without a check would
    // turn unreadable text into 0 and quietly change the price range.
    if (!wholeNumberOrEmpty(price_from->text()) || !wholeNumberOrEmpty(price_to->text())) {
        MessageBox(S("    请输入正确价格！  "), S("提示"), MsgIcon::Information);
        return;
    }
    QueryBuilder q(ReceivingSql("rknrcl_search"));
    // The boxes match in different ways: material number and model by their beginning, description
    // anywhere in the text, colour exactly. Series and configuration go into "like" as typed. The
    // price bounds are inclusive, so 100 to 200 finds both 100 and 200, and either can be left
    // open.
    q.optional(QStringLiteral("cx like :cx"), QStringLiteral("cx"), ValueOrNull(cx_edit->text()))
        .optional(QStringLiteral("wlh like :wlh"), QStringLiteral("wlh"),
                  StartsWith(wlh_edit->text().trimmed()))
        .optional(QStringLiteral("xsj >= :p1"), QStringLiteral("p1"),
                  price_from->text().trimmed().isEmpty()
                      ? QVariant()
                      : QVariant(price_from->text().trimmed().toLongLong()))
        .optional(QStringLiteral("xsj <= :p2"), QStringLiteral("p2"),
                  price_to->text().trimmed().isEmpty() ? QVariant()
                                                       : QVariant(price_to->text().trimmed().toLongLong()))
        .optional(QStringLiteral("cpms like :cpms"), QStringLiteral("cpms"),
                  Contains(cpms_edit->text().trimmed()))
        .optional(QStringLiteral("xh like :xh"), QStringLiteral("xh"), StartsWith(xh_edit->text().trimmed()))
        .optional(QStringLiteral("ys = :ys"), QStringLiteral("ys"), ValueOrNull(ys_edit->text()))
        .optional(QStringLiteral("pzlx like :pzlx"), QStringLiteral("pzlx"), ValueOrNull(pzlx_edit->text()));
    q.orderBy(QStringLiteral("cx, wlh"));
    // Reopening replaces the rows together with their marks; vehicles already appended to the note
    // remain.
    OpenWith(*cds_pzjg, q.sql(), q.params());
}

// Flips the mark between "2" and "1"; a value other than "2" counts as unmarked. Setting the mark
// appends one vehicle, while clearing it only changes the mark and leaves the appended line.
// Marking, clearing and marking again therefore gives two vehicles of the same configuration.
void Trknrclf::toggleCurrent() {
    ClientDataSet& p = *cds_pzjg;
    if (!HasRows(&p)) return;
    const bool marked = p.FieldByName(QStringLiteral("zt")).AsString().trimmed() == QLatin1String("2");
    p.Edit();
    p.FieldByName(QStringLiteral("zt")).SetAsString(marked ? QStringLiteral("1") : QStringLiteral("2"));
    p.Post();
    p.MergeChangeLog(); // the marks stay in this copy
    if (marked) return;
    // A vehicle line may still be in edit state; it is completed before the new one is started.
    lines_->CheckBrowseMode();
    lines_->Append();
    // Target field first, source field second. Two names differ: the colour comes from ys, and the
    // purchase price comes from dj, not from the sales price xsj shown in the grid.
    const std::pair<const char*, const char*> copied[] = {{"cx", "cx"},     {"xh", "xh"},     {"wlh", "wlh"},
                                                          {"cpms", "cpms"}, {"pzlx", "pzlx"}, {"clys", "ys"},
                                                          {"jj", "dj"}};
    for (const auto& [to, from] : copied)
        lines_->FieldByName(QLatin1String(to)).SetValue(p.FieldByName(QLatin1String(from)).Value());
    // The new line has no chassis or engine number yet; those are entered in the line form. Its
    // dealer and note number are filled in when the note is saved.
    lines_->Post();
}

} // namespace tarvik

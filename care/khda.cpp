/*
 * Builds the archive list window and carries out its actions: it turns two panels of filters into
 * a query and starts the record form, messages, export and import on the rows found. The
 * constructor creates and wires the widgets, while start dates, the branch and the pick lists are
 * filled in firstShown. The rows live in the data module's shared `cds_khda`, so openClick has to
 * leave that set without pending edits, and it is closed when the form closes. Marks belong to the
 * rows loaded at the time; a search and an accepted import both clear them.
 */
#include "care/khda.h"

#include "care/caresql.h"
#include "care/khdanr.h"
#include "care/khdarules.h"
#include "care/rowmarks.h"
#include "core/datam.h"
#include "core/dbgrid.h"
#include "core/importtemplate.h"
#include "core/keyedimport.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The time that comes back in t is dropped. firstShown parses the result as yyyyMMdd, so the date
// has to arrive in compact form, such as 20240315.
QString listToday() {
    QString d, t;
    GetServerDate(&d, &t, true);
    return d;
}


// Replaces the list but keeps what the box shows, even when the new list lacks it, because the
// boxes are editable. Without the last line, adding items to the emptied box would select the
// first one, and buildQuery would then filter by a value nobody chose. The blocker keeps listeners
// from seeing the states in between.
void refill(QComboBox* box, const QStringList& items) {
    const QString keep = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentText(keep);
}

} // namespace

Tkhdaf::Tkhdaf()
    : ListForm({.formName = QStringLiteral("khdaf"),
                .caption = S("客户档案"),
                .dataSet = dm->cds_khda,
                .layoutKey = QStringLiteral("khda"),
                .keyFields = QStringLiteral("dph"),
                .filtersPerRow = 5}) {
    // The family members of one archive get a private set, loaded per record in openClick. It
    // takes its connection from `cds_pub` and its reconcile handler from `cds_khda`, so the data
    // module must have both set up before this form is built.
    family_ = std::make_unique<ClientDataSet>(QStringLiteral("cds_khda_jtcy"));
    family_->SetRemoteServer(dm->cds_pub->RemoteServer());
    family_->SetProviderName(QStringLiteral("dsp_pub"));
    family_->OnReconcileError = dm->cds_khda->OnReconcileError;

    // the first panel
    auto range = [this](const char* caption, QCheckBox*& check, DBDateEdit*& from, DBDateEdit*& to, const char* name) {
        // The pointers come in by reference, so this assigns the form's members as well as
        // building the row. The object names derive from name: "gcrq" gives gcrq_check, gcrq1 and
        // gcrq2.
        auto* w = new QWidget;
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        check = new QCheckBox(S(caption), w);
        check->setObjectName(QLatin1String(name) + QStringLiteral("_check"));
        from = new DBDateEdit(w);
        from->setObjectName(QLatin1String(name) + QStringLiteral("1"));
        to = new DBDateEdit(w);
        to->setObjectName(QLatin1String(name) + QStringLiteral("2"));
        row->addWidget(check);
        row->addWidget(from);
        row->addWidget(new QLabel(S("至"), w));
        row->addWidget(to);
        // toggled fires only when the state changes, so a box that is never touched leaves its two
        // pickers as they were created. firstShown relies on this handler to bring them into step.
        connect(check, &QCheckBox::toggled, this, [from, to](bool on) {
            from->setEnabled(on);
            to->setEnabled(on);
        });
        return w;
    };
    addFilter(QString(), range("购车日期", gcrq_check, gcrq1, gcrq2, "gcrq"));
    auto edit = [this](const char* caption, const char* name) {
        auto* e = addFilter(S(caption), new QLineEdit);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    fgsh_edit = edit("销售网点", "fgsh_edit");
    dph_edit = edit("底盘号", "dph_edit");
    connect(dph_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText moves the cursor to the end, so its position is saved and put back; otherwise a
        // letter typed in the middle would throw the operator out of place. setText does not emit
        // textEdited, so the handler does not call itself.
        if (t != t.toUpper()) {
            const int at = dph_edit->cursorPosition();
            dph_edit->setText(t.toUpper());
            dph_edit->setCursorPosition(at);
        }
    });
    dh_edit = edit("电话", "dh_edit");
    yhmc_edit = edit("客户名称", "yhmc_edit");
    qx_check = addFilter(QString(), new QCheckBox(S("全选")));
    qx_check->setObjectName(QStringLiteral("qx_check"));
    more_check = addFilter(QString(), new QCheckBox(S("更多条件")));
    more_check->setObjectName(QStringLiteral("more_check"));

    // the second panel, shown by 更多条件
    MorePanel = new QWidget(this);
    MorePanel->setObjectName(QStringLiteral("MorePanel"));
    auto* more = new QGridLayout(MorePanel);
    more->setContentsMargins(4, 0, 4, 0);
    // The date range takes the whole of row 0, which is why place starts counting from row 1.
    more->addWidget(range("建档日期", jdrq_check, jdrq1, jdrq2, "jdrq"), 0, 0, 1, 4);
    int n = 0;
    // Lays out four fields to a row, each with a label column and a box column. The sixth call has
    // n = 5, so it lands in row 1 + 5 / 4 = 2, with the label in column 2 and the box in column 3.
    auto place = [&](const char* caption, QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        more->addWidget(new QLabel(S(caption), MorePanel), 1 + n / 4, (n % 4) * 2, Qt::AlignRight);
        more->addWidget(w, 1 + n / 4, (n % 4) * 2 + 1);
        ++n;
    };
    auto combo = [](QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        return c;
    };
    cx_combo = combo(MorePanel);
    place("车系", cx_combo, "cx_combo");
    xh_combo = combo(MorePanel);
    place("车型", xh_combo, "xh_combo");
    cpms_edit = new QLineEdit(MorePanel);
    place("产品描述", cpms_edit, "cpms_edit");
    dz_edit = new QLineEdit(MorePanel);
    place("地址", dz_edit, "dz_edit");
    sheng_combo = combo(MorePanel);
    place("省份", sheng_combo, "sheng_combo");
    city_combo = combo(MorePanel);
    place("城市", city_combo, "city_combo");
    xq_combo = combo(MorePanel);
    place("县区", xq_combo, "xq_combo");
    import_group = new QGroupBox(S("导入模式"), MorePanel);
    import_group->setObjectName(QStringLiteral("import_group"));
    auto* modes = new QHBoxLayout(import_group);
    overwrite_radio = new QRadioButton(S("覆盖导入"), import_group);
    overwrite_radio->setObjectName(QStringLiteral("overwrite_radio"));
    skip_radio = new QRadioButton(S("跳过导入"), import_group);
    skip_radio->setObjectName(QStringLiteral("skip_radio"));
    skip_radio->setChecked(true);
    modes->addWidget(overwrite_radio);
    modes->addWidget(skip_radio);
    // Seven fields have been placed, so n is 7 and the group goes to row 2, columns 6 and 7, the
    // free place after the county. Another place call before this line moves it on.
    more->addWidget(import_group, 1 + n / 4, (n % 4) * 2, 1, 2);
    // The cast is unchecked, so the base form must keep a QVBoxLayout as its layout. Index 2 makes
    // the panel the third item there, and a change to the base form's order shifts it.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, MorePanel);
    MorePanel->hide();
    connect(more_check, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { moreToggled(on); }); });
    connect(qx_check, &QCheckBox::toggled, this, [this](bool on) { RunGuarded([this, on] { markAll(on); }); });
    // activated comes only from a choice by the operator, so filling or clearing the boxes in code
    // runs no query. With an empty series the list goes back to all the dealer's models, as in
    // fillSecondPanelLists.
    connect(cx_combo, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            const QString cx = cx_combo->currentText().trimmed();
            refill(xh_combo, cx.isEmpty() ? CareValues("contract_models", {{QStringLiteral("jxsh"), DealerCode}})
                                          : CareValues("contract_models_of_series",
                                                        {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cx"), cx}}));
        });
    });
    connect(sheng_combo, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            refill(city_combo, CareValues("cities", {{QStringLiteral("sf"), sheng_combo->currentText().trimmed()}}));
        });
    });
    // A county is looked up by province and city together, so both texts are passed.
    connect(city_combo, &QComboBox::activated, this, [this] {
        RunGuarded([this] {
            refill(xq_combo, CareValues("counties", {{QStringLiteral("sf"), sheng_combo->currentText().trimmed()},
                                                      {QStringLiteral("cs"), city_combo->currentText().trimmed()}}));
        });
    });

    // the grid: read-only, the mark first
    QVector<GridColumn> columns;
    for (const auto& [f, caption] : ArchiveColumns())
        columns.append(GridColumn(QLatin1String(f), S(caption)));
    grid()->setColumns(columns);
    grid()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    grid()->setFooterVisible(true);
    grid()->setNavigatorButtons(NavAll);
    grid()->setGroupPanelVisible(true);
    // Marks are tied to the chassis number and shown in the `xsbm` column.
    marks_ = std::make_unique<RowMarks>(grid(), QStringLiteral("xsbm"), QStringLiteral("dph"));
    connect(grid(), &DataGrid::rowDoubleClicked, this, [this] {
        // The columns can be rearranged, so the mark column is taken to be the first one shown at
        // this moment, not a fixed index. A double click there toggles the mark; on another
        // column, or with no current cell (column -1), it opens the record. The handler reads
        // open_btn only when it fires, so it may be connected before that action exists.
        const QStringList shown = grid()->visibleFieldNames();
        const QModelIndex at = grid()->currentIndex();
        const int column = at.isValid() ? at.column() : -1;
        if (!shown.isEmpty() && column == grid()->modelColumnOf(shown.first()))
            RunGuarded([this] { toggleMark(); });
        else
            open_btn->run();
    });

    // the tool bar
    search_btn = addAction({.caption = S("检索"), .rightCode = QStringLiteral("B010801")}, [this] { searchClick(); });
    open_btn = addAction({.caption = S("打开"), .rightCode = QStringLiteral("B010803")}, [this] { openClick(); });
    sms_btn = addAction({.caption = S("短信"), .rightCode = QStringLiteral("B010806")}, [this] { smsClick(); });
    bulk_btn = addAction({.caption = S("短信群发")}, [this] { bulkSmsClick(); });
    template_btn = addAction({.caption = S("模板"), .rightCode = QStringLiteral("S011004")}, [this] { templateClick(); });
    template_btn->setToolTip(S("导入的EXCEL格式模板"));
    import_btn = addAction({.caption = S("导入"), .rightCode = QStringLiteral("B010809")}, [this] { importClick(); });
    import_btn->setToolTip(S("导入客户档案前请先选择导入模式!"));
    export_btn = addAction({.caption = S("导出"), .rightCode = QStringLiteral("B010807")}, [this] { exportClick(); });
    export_btn->setToolTip(S("导出客户档案"));
    columns_btn = addAction({.caption = S("列")}, [this] { ChooseGridColumns(QStringLiteral("khda"), grid()); });
    columns_btn->setToolTip(S("自定义标题列"));
    help_btn = addAction({.caption = S("帮助")}, [] {});
    close_btn = addCloseAction(S("关闭"));
    countText = [](int rows) { return S("共检索到【 ") + QString::number(rows) + S(" 】条纪录."); };
    // The set belongs to the data module and outlives the form, so it is closed explicitly. The
    // lambda captures nothing of the form.
    releaseWhenClosed([] { dm->cds_khda->Close(); });
}

// Defined here because the header only forward-declares ClientDataSet and RowMarks, and unique_ptr
// needs the complete types to delete them.
Tkhdaf::~Tkhdaf() = default;

void Tkhdaf::firstShown() {
    ListForm::firstShown();
    RunGuarded([this] {
        // Both ranges start as the current month up to today by the server's clock: 20240315 gives
        // 20240301 to 20240315.
        const QDate today = QDate::fromString(listToday(), QStringLiteral("yyyyMMdd"));
        const QString first = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyyMMdd"));
        const QString last = today.toString(QStringLiteral("yyyyMMdd"));
        for (DBDateEdit* e : {gcrq1, jdrq1})
            e->setValue(first);
        for (DBDateEdit* e : {gcrq2, jdrq2})
            e->setValue(last);
        gcrq_check->setChecked(true);
        jdrq_check->setChecked(true); // toggled once so that the pickers follow the box
        jdrq_check->setChecked(false);
        fgsh_edit->setText(BranchCode);
        // An operator with a branch code sees that branch filled in and cannot change it; with an
        // empty code the field stays open for typing.
        fgsh_edit->setReadOnly(!BranchCode.isEmpty());
        LoadGridLayout(QStringLiteral("khda"), grid());
        fillSecondPanelLists();
    });
}

// Cities and counties are left out because they depend on a province, and are fetched once one is
// chosen.
void Tkhdaf::fillSecondPanelLists() {
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    refill(cx_combo, CareValues("archive_series", dealer));
    refill(xh_combo, CareValues("contract_models", dealer));
    refill(sheng_combo, CareValues("provinces", {}));
}

// buildQuery reads the second panel whether or not it is visible, so hiding it must also empty it;
// otherwise unseen conditions would go on filtering. The archive dates keep their values, as the
// cleared check box is enough to switch them off. The import mode returns to skipping, so a hidden
// choice to overwrite cannot carry over.
void Tkhdaf::moreToggled(bool on) {
    if (!on) {
        jdrq_check->setChecked(false);
        for (QLineEdit* e : {cpms_edit, dz_edit})
            e->clear();
        for (QComboBox* c : {cx_combo, xh_combo, sheng_combo, city_combo, xq_combo})
            c->setCurrentText(QString());
        skip_radio->setChecked(true);
    }
    MorePanel->setVisible(on);
}

QueryBuilder Tkhdaf::buildQuery() {
    QueryBuilder q(CareSql("archives"), {{QStringLiteral("jxsh"), DealerCode}});
    AddArchiveTerms(q, {.byArchiveDate = jdrq_check->isChecked(), .jd1 = jdrq1->value(), .jd2 = jdrq2->value(),
                        .byPurchaseDate = gcrq_check->isChecked(), .gc1 = gcrq1->value(), .gc2 = gcrq2->value(),
                        .dph = dph_edit->text(), .yhmc = yhmc_edit->text(), .fgsh = fgsh_edit->text(),
                        .lxdh = dh_edit->text()});
    // Address and description match anywhere in the column, since instr gives the position of the
    // text and 0 when it is absent. The pick boxes below compare for equality, so a partly typed
    // series finds nothing unless a series has exactly that name.
    q.optional(QStringLiteral("instr(dz, :dz) > 0"), QStringLiteral("dz"), ValueOrNull(dz_edit->text()));
    q.optional(QStringLiteral("instr(cpms, :cpms) > 0"), QStringLiteral("cpms"), ValueOrNull(cpms_edit->text()));
    q.optional(QStringLiteral("cx = :cx"), QStringLiteral("cx"), ValueOrNull(cx_combo->currentText()));
    q.optional(QStringLiteral("xh = :xh"), QStringLiteral("xh"), ValueOrNull(xh_combo->currentText()));
    q.optional(QStringLiteral("sheng = :sheng"), QStringLiteral("sheng"), ValueOrNull(sheng_combo->currentText()));
    q.optional(QStringLiteral("city = :city"), QStringLiteral("city"), ValueOrNull(city_combo->currentText()));
    q.optional(QStringLiteral("xq = :xq"), QStringLiteral("xq"), ValueOrNull(xq_combo->currentText()));
    // Only a sales consultant is limited to the salespeople he may see.
    if (!IsAdministrator() && OperatorPosition == S("销售顾问") && !AdvisorSharingOn() && !CustomerSharingOn())
        q.where(QStringLiteral("trim(xsy) <> '' and instr(:visible, trim(xsy)) > 0"),
                {{QStringLiteral("visible"), VisibleSalespeopleOfTheMainWindow()}});
    return q;
}

void Tkhdaf::searchClick() {
    search();
}

// The marks refer to rows that have just been replaced. The blocker matters because unticking
// `qx_check` would otherwise run markAll(false) over the new rows.
void Tkhdaf::afterSearch() {
    marks_->clear();
    const QSignalBlocker block(qx_check);
    qx_check->setChecked(false);
}

void Tkhdaf::openClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // The family rows are loaded for the current chassis number before the record form is built,
    // because the form is handed this set.
    OpenWith(*family_, CareSql("family"),
             {{QStringLiteral("dph"), ds->FieldByName(QStringLiteral("dph")).AsString().trimmed()}});
    Tkhdanrf record(family_.get(), this);
    ds->Edit();
    ExecModal(record);
    // What the record did not save stays out of the list.
    if (ds->Active()) {
        // An edit not yet posted is cancelled first, then changes posted but not applied are
        // undone. The set may have been closed while the form was open, hence the check on Active.
        if (ds->State() != dsBrowse) ds->Cancel();
        if (ds->ChangeCount() > 0) ds->CancelUpdates();
    }
    if (family_->Active() && family_->ChangeCount() > 0) family_->CancelUpdates();
}

bool Tkhdaf::isMarked() const {
    return marks_->currentIsMarked();
}

int Tkhdaf::markedCount() const {
    return marks_->count();
}

void Tkhdaf::toggleMark() {
    marks_->toggleCurrent();
}

void Tkhdaf::markAll(bool on) {
    marks_->setAll(on);
}

void Tkhdaf::smsClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    // These references read the current record, whereas the loop reads by view row through valueAt
    // and leaves the current record where it is.
    const Field& lxdh = ds->FieldByName(QStringLiteral("lxdh"));
    const Field& yhmc = ds->FieldByName(QStringLiteral("yhmc"));
    int marked = 0, last = -1;
    for (int row = 0; row < ds->viewRowCount(); ++row) {
        if (!marks_->isMarked(row)) continue;
        ++marked;
        last = row;
        AddMessageRecipient(ds->valueAt(row, lxdh).toString(), ds->valueAt(row, yhmc).toString());
    }
    if (marked == 0) {
        ShowInfo(S("   客户信息没有选中!   "));
        return;
    }
    // Moving to the last marked row makes lxdh and yhmc below read that customer. With rows 2 and
    // 5 marked, both are added as recipients and the message opens with the phone and name of row
    // 5. last cannot be -1 here, since no marks means an earlier return.
    ds->Locate(QStringLiteral("dph"), ds->valueAt(last, ds->FieldByName(QStringLiteral("dph"))));
    OpenTextMessage(lxdh.AsString(), yhmc.AsString());
}

// Needs a loaded list but no marks, unlike smsClick.
void Tkhdaf::bulkSmsClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    ShowFormModal({.className = QStringLiteral("Tdxqf_f")});
}

void Tkhdaf::exportClick() {
    ClientDataSet* ds = dataSet();
    if (!ds->Active() || ds->IsEmpty()) return;
    const QString file = SaveFileDialog(S("Excel文档（*.xls）|*.xls"), QString(), QStringLiteral("xls"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    ExportDBGridToXls(ds, grid(), file);
}

// The operator fills in this workbook and importClick reads it through ArchiveImportLayout, so the
// titles written here have to agree with that layout.
void Tkhdaf::templateClick() {
    WriteImportTemplate(DesktopDir, S("经销商端客户档案导入模板"), QStringLiteral("Sheet1"), ArchiveImportTitles());
}

void Tkhdaf::importClick() {
    const QString path = OpenFileDialog(S("Excel文档（*.xls）|*.xls"));
    if (path.isEmpty()) return;
    const QString today = listToday();
    // The operator's workbook stays as it was: the verdicts go into a copy, which is shown.
    LastImportResult = ImportResultPath(path);
    bool done = false;
    {
        // The inner block ends the busy state before the result is handled and the workbook
        // opened.
        BusyScope busy(grid());
        done = ImportKeyedRows(ArchiveImportLayout(today),
                               {.path = path, .overwrite = overwrite_radio->isChecked(), .dealerCode = DealerCode,
                                .resultPath = LastImportResult},
                               *dataSet(), *dm->cds_tmp);
    }
    if (!done) {
        LastImportResult.clear(); // refused: the operator was told why, no outcomes to show
        return;
    }
    // The import works on the list's own set without going through search(), so afterSearch does
    // not run; the marks and the row count have to be brought up to date by hand.
    marks_->clear();
    countLabel()->setText(S("共检索到【 ") + QString::number(dataSet()->RecordCount()) + S(" 】条纪录."));
    countLabel()->setVisible(true);
    ShellOpen(LastImportResult);
}

} // namespace tarvik

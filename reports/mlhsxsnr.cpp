/*
 * Edits one new-car gross-profit record: its header fields and a grid of income lines. Line
 * changes stay in Lines until the record is saved, because the line form only posts into that
 * dataset. Preview and save both go through calculateTheMoney, which collects the inputs, has
 * NewCarGrossProfit compute and writes the results to header and lines. On save, beforeApply first
 * stamps the keys of a new record and then recalculates. Mode has to be set before the form is
 * shown, since firstShown reads it.
 */
#include "reports/mlhsxsnr.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/applyerrors.h"
#include "platform/data/applytogether.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/formaction.h"
#include "reports/mlhsxs.h"
#include "reports/mlhsxsnrnew.h"

namespace tarvik {

namespace {

ClientDataSet* ownDataSet(const char* name, const char* provider) {
    auto* ds = new ClientDataSet(QLatin1String(name));
    ds->SetRemoteServer(dm->cds_pub->RemoteServer());
    ds->SetProviderName(QLatin1String(provider));
    return ds;
}

// The inputs of the header; the subtotals, 考核毛利 and 毛利率 are computed.
bool isHeaderInput(const QString& field) {
    // The suffix decides for the subtotals: wxzrcb_xj is computed, wxzrcb_pdi is typed. jxsh and
    // cp are no inputs either, because beforeApply fills them for a new record.
    return !field.endsWith(QLatin1String("_xj")) && field != QLatin1String("khml") && field != QLatin1String("mll") &&
           field != QLatin1String("jxsh") && field != QLatin1String("cp");
}

} // namespace

Txsywmlhsnrf::Txsywmlhsnrf(ClientDataSet* header, ClientDataSet* lines, QWidget* parent)
    : DocumentForm(header ? header : ownDataSet("cds_xsywmlhsml", "dsp_pub"), parent), Lines(lines) {
    // Set only when the constructor made the dataset, as with ownLines_ below, so the destructor
    // never deletes one that belongs to the caller.
    if (!header) ownHeader_ = master();
    if (!Lines) Lines = ownLines_ = ownDataSet("cds_xsywmlhsnr", "dsp_tmp");
    setObjectName(QStringLiteral("xsywmlhsnrf"));
    setWindowTitle(S("销售业务毛利核算"));
    setSaveWords({.failed = S("信息保存失败"), .saved = S("信息保存成功。")});
    LineGrid = new DataGrid(this);
    LineGrid->setObjectName(QStringLiteral("LineGrid"));
    LineGrid->setDataSet(Lines);
    LineGrid->setColumns({{QStringLiteral("srbf"), S("收入部分")},
                          {QStringLiteral("xssl"), S("销售数量")},
                          {QStringLiteral("zcxssr"), S("整车销售收入")},
                          {QStringLiteral("dyckcb"), S("当月出库成本")},
                          {QStringLiteral("hscb"), S("核算成本")},
                          {QStringLiteral("xxs"), S("销项税")},
                          {QStringLiteral("fjs"), S("附加税")},
                          {QStringLiteral("jxs"), S("进项税")}});
    bodyLayout()->addWidget(LineGrid);
    addDataSet(Lines, false); // written with the header; closing asks about the header only
    add_line = new FormAction({.caption = S("新增")}, [this] { addLine(); }, this);
    open_line = new FormAction({.caption = S("打开")}, [this] { openLine(); }, this);
    delete_line = new FormAction({.caption = S("删除")}, [this] { deleteLine(); }, this);
    LineGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    LineGrid->addActions({add_line, open_line, delete_line});
    // yf gets no field on the form; beforeApply takes it from the server date.
    QVector<ProfitColumn> fields;
    for (const ProfitColumn& c : NewCarGrossProfitColumns())
        if (QLatin1String(c.field) != QLatin1String("yf")) fields << c;
    AddProfitFields(*this, fields, [](const QString& f) { return !isHeaderInput(f); });
    preview_btn = addAction({.caption = S("预览")}, [this] { previewClick(); });
    preview_btn->setObjectName(QStringLiteral("preview_btn"));
    save_btn = addAction({.caption = S("保存")}, [this] { saveClick(); });
    save_btn->setObjectName(QStringLiteral("save_btn"));
    close_btn = addAction({.caption = S("关闭")}, [this] { close(); });
    close_btn->setObjectName(QStringLiteral("close_btn"));
}

Txsywmlhsnrf::~Txsywmlhsnrf() {
    delete ownHeader_;
    delete ownLines_;
}

void Txsywmlhsnrf::firstShown() {
    RunGuarded([this] {
        // An opened record keeps the row the caller stands on; only a new one reopens the dataset
        // with the dealer's records and appends an empty row.
        if (Mode != QLatin1String("new")) return;
        ClientDataSet* ds = master();
        OpenWith(*ds, QStringLiteral("select * from xsywmlhsml where jxsh = :jxsh"), {{QStringLiteral("jxsh"), DealerCode}});
        ds->Append();
    });
}

// Computes from the inputs on screen and, with write set, puts the figures into the local header
// and lines. An input that is no number leaves by DataSetError, income 0 by a message and false.
// Preview and save may repeat it without drift, because the fields it writes are never among those
// the calculation reads.
bool Txsywmlhsnrf::calculateTheMoney(bool write) {
    ClientDataSet* ds = master();
    QHash<QString, double> header;
    for (const FieldSpec& f : fields()) {
        // zjclcb_memo passes as an input but holds text, so it is kept from the number check.
        if (!isHeaderInput(f.field) || f.field == QLatin1String("zjclcb_memo")) continue;
        const QString text = ControlText(control(f.field)).trimmed();
        // An empty field is left out of the hash and counts as 0 in NewCarGrossProfit.
        if (text.isEmpty()) continue;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) throw DataSetError(S("“%1”不是有效的数字。").arg(text));
        header.insert(f.field, v);
    }
    QVector<GrossProfitLine> lines;
    if (Lines->Active()) {
        // A line still being edited is posted before the walk, so that its figures count.
        if (Lines->State() != dsBrowse) Lines->Post();
        for (Lines->First(); !Lines->Eof(); Lines->Next())
            lines.append({Lines->FieldByName(QStringLiteral("srbf")).AsString(),
                          Lines->FieldByName(QStringLiteral("zcxssr")).AsFloat(),
                          Lines->FieldByName(QStringLiteral("dyckcb")).AsFloat(),
                          Lines->FieldByName(QStringLiteral("hscb")).AsFloat(),
                          Lines->FieldByName(QStringLiteral("xxs")).AsFloat(),
                          Lines->FieldByName(QStringLiteral("jxs")).AsFloat()});
    }
    const GrossProfitFigures r = NewCarGrossProfit(header, lines);
    // Fewer than two lines give income 0 whatever they hold, so such a record ends here as well.
    if (!r.ok) {
        MessageBox(S("经计算财务账户收入_整车销售收入的值为0"), S("错误"), MsgIcon::Information);
        return false;
    }
    if (!write) return true;
    // Rounds to two decimals: 1234.567 becomes 123457 and then 1234.57. The rate mll is rounded as
    // well, so 0.0853 is stored as 0.09.
    auto cents = [](double v) { return qRound64(v * 100) / 100.0; };
    if (lines.size() >= 2)
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            const QString part = Lines->FieldByName(QStringLiteral("srbf")).AsString().trimmed();
            const bool total = part == S("财务账户收入");
            // Only these two kinds take computed figures; 服务费 and 装饰 lines keep what was typed,
            // which the calculation reads as costs.
            if (!total && part != S("整车销售收入")) continue;
            Lines->Edit();
            if (total) {
                Lines->FieldByName(QStringLiteral("zcxssr")).SetAsFloat(cents(r.income));
                Lines->FieldByName(QStringLiteral("dyckcb")).SetAsFloat(cents(r.co));
                Lines->FieldByName(QStringLiteral("hscb")).SetAsFloat(cents(r.ch));
                Lines->FieldByName(QStringLiteral("fjs")).SetAsFloat(cents(r.s));
            } else {
                Lines->FieldByName(QStringLiteral("dyckcb")).SetAsFloat(cents(r.ms));
                Lines->FieldByName(QStringLiteral("hscb")).SetAsFloat(cents(r.mt));
            }
            Lines->Post();
        }
    // A new record is already in insert state and stays there; only a browsed one has to be
    // switched to edit.
    if (ds->State() == dsBrowse) ds->Edit();
    const std::pair<const char*, double> figures[] = {{"zjclcb_xj", r.zjclcb_xj}, {"wxzrcb_xj", r.wxzrcb_xj},
                                                      {"qtfy_xj", r.qtfy_xj},     {"tjml_xj", r.tjml_xj},
                                                      {"khml", r.khml},           {"mll", r.mll}};
    for (const auto& [field, value] : figures)
        ds->FieldByName(QLatin1String(field)).SetAsFloat(cents(value));
    return true;
}

void Txsywmlhsnrf::previewClick() {
    calculateTheMoney(true);
}

// The platform's save: no checks; a new record's number and keys and the figures written last (a
// record without income is stored with the figures it had), header and lines in one transaction.
void Txsywmlhsnrf::saveClick() {
    if (master()->Active()) save();
}

// Prepares the datasets during the save. The keys come before the calculation, which returns early
// for a record without income; that record is still stored and needs them.
void Txsywmlhsnrf::beforeApply() {
    ClientDataSet* ds = master();
    if (Mode == QLatin1String("new")) {
        QString date, time;
        GetServerDate(&date, &time);
        if (ds->State() == dsBrowse) ds->Edit();
        // The number zyh is the server's date and time joined. With strings such as 20240315 and
        // 093000, yf becomes 202403 and zyh 20240315093000.
        const std::pair<const char*, QString> keys[] = {
            {"jxsh", DealerCode}, {"cp", DealerShortName}, {"yf", date.left(6)}, {"zyh", date + time}};
        for (const auto& [field, value] : keys)
            ds->FieldByName(QLatin1String(field)).SetAsString(value);
        if (Lines->Active()) {
            if (Lines->State() != dsBrowse) Lines->Post();
            for (Lines->First(); !Lines->Eof(); Lines->Next()) {
                Lines->Edit();
                // The lines get the same jxsh and zyh as the header, by which openClick and
                // deleteRecord of the list find them later.
                for (const auto& [field, value] : keys)
                    if (QLatin1String(field) != QLatin1String("cp"))
                        Lines->FieldByName(QLatin1String(field)).SetAsString(value);
                Lines->Post();
            }
        }
    }
    try {
        calculateTheMoney(true);
    } catch (const Error& e) { // an input that is no number: told, and nothing written
        LogCaught();
        if (!RefusalTold(e))
            MessageBox(e.message(), S("错误"), MsgIcon::Error); // a refusal: told as received
        MessageBox(S("信息保存失败"), S("提示"), MsgIcon::Information);
        stopSave();
    }
}

void Txsywmlhsnrf::addLine() {
    Txsywmlhsnr_newf form(Lines, this);
    // In this mode the line form appends the row itself.
    form.Mode = QStringLiteral("new");
    ExecModal(form);
}

void Txsywmlhsnrf::openLine() {
    if (!Lines->Active() || Lines->IsEmpty()) return;
    Txsywmlhsnr_newf form(Lines, this);
    ExecModal(form);
}

void Txsywmlhsnrf::deleteLine() {
    if (!Lines->Active() || Lines->IsEmpty()) return;
    if (MessageBox(S("确认要删除该信息吗？"), S("提示"), MsgIcon::Question, {mbYes, mbNo}) != mbYes) return;
    // Removes the line locally; the server copy goes when the record is saved.
    Lines->Delete();
}

} // namespace tarvik

/*
 * Lists a dealer's outlets and lets one be viewed, corrected, withdrawn, enabled again or have its
 * photos opened, working on the current row of the shared dm->cds_fgs. Tfgsf fills that data set
 * through buildQuery and opens Tfgsxjf, which binds its boxes to the same data set, so no copy of
 * the row passes between them. OutletMayChange decides from the review columns whether the
 * editor's 编辑 button is on and whether photos may be uploaded. A change takes one path: the row
 * enters edit state, is posted, and ApplyChanges sends it. The free functions serve the other
 * outlet forms too.
 */
#include "organisation/fgs.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datanavigator.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/failurewords.h"
#include "pricing/pricingui.h"
#include "prospects/prospectlinks.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace tarvik {

namespace {

const QString kInfo = QStringLiteral("信息");

// The vocabularies of the list's code columns; a code outside them shows as an empty cell.
QString codeText(const QString& field, const QString& code) {
    static const QHash<QString, QHash<QString, QString>> words = {
        {QStringLiteral("zt"), {{QStringLiteral("0"), QStringLiteral("注销")}, {QStringLiteral("1"), QStringLiteral("正常")}}},
        {QStringLiteral("shzt"),
         {{QStringLiteral("1"), QStringLiteral("商务代表未审核")},
          {QStringLiteral("2"), QStringLiteral("商务代表已审核")},
          {QStringLiteral("3"), QStringLiteral("总部已审批")}}},
        {QStringLiteral("shjg"), {{QStringLiteral("1"), QStringLiteral("通过")}, {QStringLiteral("2"), QStringLiteral("未通过")}}},
    };
    // A field or a code without an entry falls through both lookups to an empty string, with no
    // test needed. The code is trimmed first, so a padded "1 " under zt still reads 正常.
    return words.value(field).value(code.trimmed());
}

} // namespace

// Either column is enough: a row with shzt "3" and shjg "2" was decided by head office but not
// passed, so it may be corrected; one with shzt "2" and shjg "1" may not.
bool OutletMayChange() {
    ClientDataSet* fgs = dm->cds_fgs;
    return OrgText(fgs, "shzt") == QLatin1String("1") || OrgText(fgs, "shjg") == QLatin1String("2");
}

void OpenOutletPhotos() {
    // Tested here as well as in the overload, because OutletMayChange reads the row before the
    // overload runs.
    if (!HasRows(dm->cds_fgs)) return;
    OpenOutletPhotos(OutletMayChange(), true);
}

void OpenOutletPhotos(bool uploadAllowed, bool showStored) {
    ClientDataSet* fgs = dm->cds_fgs;
    if (!HasRows(fgs)) return;
    // Only a browsing row is switched; one already being edited or newly appended by an open
    // editor keeps its state.
    if (fgs->State() == dsBrowse) fgs->Edit();
    // The form is found by its class name and gets both answers as properties, so the names given
    // here must match the form's own.
    ShowFormModal({.className = QStringLiteral("Tfgszpf"),
                   .properties = {{QStringLiteral("UploadAllowed"), uploadAllowed},
                                  {QStringLiteral("ShowStoredPhotos"), showStored}}});
}

void SetFieldsReadOnly(DocumentForm& form, bool readOnly, const QStringList& fixed) {
    // The colour goes into the style sheet as #rrggbb, so white gives "background-color:
    // #ffffff;".
    const QColor colour = readOnly ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white);
    const QString sheet = QStringLiteral("background-color: %1;").arg(colour.name());
    for (const FieldSpec& f : form.fields()) {
        // A fixed box keeps both its state and its colour. Names are compared without case, as the
        // editors' tables write both QQ and qq.
        QWidget* c = form.control(f.field);
        if (!c || fixed.contains(f.field, Qt::CaseInsensitive)) continue;
        // Text boxes turn read-only instead of disabled, so their text can still be selected and
        // copied. Their enabled state is not touched: a line edit the form has disabled stays
        // disabled whichever way this is called. Other widgets do have it set, so a drop-down that
        // must stay off belongs in the fixed list.
        if (auto* edit = qobject_cast<QLineEdit*>(c))
            edit->setReadOnly(readOnly);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(c))
            memo->setReadOnly(readOnly);
        else
            c->setEnabled(!readOnly);
        c->setStyleSheet(sheet);
    }
}

bool RefuseIncompleteOutlet(const ClientDataSet* fgs) {
    const std::pair<const char*, const char*> required[] = {
        {"fgsh", "网点编号不能为空。"}, {"fgsjc", "网点简称不能为空。"}, {"fgsmc", "网点名称不能为空。"}};
    // Stops at the first empty field in the order of the table, so with number and name both empty
    // only the number is told.
    for (const auto& [field, message] : required)
        if (OrgText(fgs, field).isEmpty()) {
            MessageBox(QString::fromUtf8(message), QStringLiteral("提示"), MsgIcon::Information);
            return true;
        }
    return false;
}

void ChangeOutletState(bool active) {
    ClientDataSet* fgs = dm->cds_fgs;
    if (!HasRows(fgs)) return;
    const QString verb = active ? QStringLiteral("启用") : QStringLiteral("注销");
    // Asked before Edit, so an answer other than yes leaves the row and its state untouched.
    if (MessageBox(QStringLiteral("您确定要%1该二级网点吗？").arg(verb), QStringLiteral("提示！"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    if (fgs->State() == dsBrowse) fgs->Edit();
    fgs->FieldByName(QStringLiteral("zt")).SetAsString(active ? QStringLiteral("1") : QStringLiteral("0"));
    // Enabling also empties the VI review's state, time and reviewer; its opinion, VIshmemo, is
    // left as it was. Withdrawing sets zt alone.
    if (active)
        for (const char* field : {"VIshzt", "VIshsj", "VIshr"})
            fgs->FieldByName(QString::fromUtf8(field)).SetAsString(QString());
    // Posted first, so that the new state is among the changes ApplyChanges sends.
    fgs->Post();
    if (!ApplyChanges(*fgs)) {
        MessageBox(QStringLiteral("    二级网点%1失败，请重试！    ").arg(verb), kInfo, MsgIcon::Warning);
        return;
    }
    MessageBox(QStringLiteral("     二级网点%1成功！       ").arg(verb), kInfo, MsgIcon::Information);
}

Tfgsf::Tfgsf()
    : ListForm({.formName = QStringLiteral("fgsf"), .caption = QStringLiteral("销售网点"), .dataSet = dm->cds_fgs,
                .keyFields = QStringLiteral("fgsh"), .filtersPerRow = 2}) {
    // The data set outlives the form, so its rows are released on closing; dm is tested in case
    // the data module is already gone by then.
    releaseWhenClosed([] {
        if (dm) dm->cds_fgs->Close();
    });
    NumberEdit = addFilter(QStringLiteral("网点编号"), new QLineEdit);
    NumberEdit->setObjectName(QStringLiteral("wdbh_edit"));
    ManagerEdit = addFilter(QStringLiteral("负责人"), new QLineEdit);
    ManagerEdit->setObjectName(QStringLiteral("fzr_edit"));
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be typed into: corrections go through OpenOutlet and its editor, where the
    // review and the required fields are checked.
    grid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid()->setColumns({{"fgsh", "网点编号"},   {"fgsjc", "网点简称"},     {"zt", "状态"},
                        {"shzt", "审核状态"},   {"shjg", "审核结果"},      {"shmemo", "审核备注"},
                        {"jb", "级别"},         {"fdzl", "网点种类"},      {"fgsmc", "网点名称"},
                        {"yjjxsh", "一级经销商"}, {"jxsh", "经销商号"},    {"jxsjc", "经销商简称"},
                        {"fgsdz", "地址"},      {"fgsdh", "电话"},         {"szcs", "城市"},
                        {"yjssqy", "地市级代理区域"}, {"ssqy", "县级代理区域"}, {"szsf", "省份"},
                        {"cz", "传真"},         {"yb", "邮编"},            {"fzr", "负责人"},
                        {"fzrzw", "负责人职务"}, {"fzrsj", "负责人手机"},   {"url", "附件"},
                        {"xxy", "信息员"},      {"qq", "QQ"},              {"xxylxfs", "信息员联系方式"},
                        {"baclsdrq", "营业执照"}, {"gsmcgg", "公司名称更改"}, {"memo", "备注"}});
    // Changes the shown text alone, in the three code columns; the data set keeps its codes. The
    // name is lowered to match codeText's keys, so shzt "2" appears as 商务代表已审核.
    grid()->setCellPainter([](const CellContext& c, CellStyle& style) {
        const QString name = c.field.FieldName().toLower();
        if (name == QLatin1String("zt") || name == QLatin1String("shzt") || name == QLatin1String("shjg"))
            style.text = codeText(name, c.value.toString());
    });
    grid()->setFooterVisible(true);
    grid()->addFooterSummary(SummaryItem(QStringLiteral("fgsh"), SummaryKind::Count, QStringLiteral("共%1个")));
    grid()->setNavigatorButtons(NavAll);

    SearchAction = addAction({.caption = QStringLiteral("检索")}, [this] { RunSearch(); });
    ApplyAction = addAction({.caption = QStringLiteral("申请")}, [] {
        ShowFormModal({.className = QStringLiteral("Tfgssqf"), .press = {QStringLiteral("新建")}});
    });
    OpenAction = addAction({.caption = QStringLiteral("打开")}, [this] { OpenOutlet(); });
    PhotoAction = addAction({.caption = QStringLiteral("照片")}, [] { OpenOutletPhotos(); });
    WithdrawAction = addAction({.caption = QStringLiteral("注销")}, [this] { SetOutletState(false); });
    EnableAction = addAction({.caption = QStringLiteral("启用")}, [this] { SetOutletState(true); });
    CloseAction = addCloseAction(QStringLiteral("关闭"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // Comes last, as buildQuery reads the filter boxes created above.
    RunSearch();
}

Tfgsf::~Tfgsf() = default;

QueryBuilder Tfgsf::buildQuery() {
    QueryBuilder q(OrgSql("outlet_search"), {{QStringLiteral("jxsh"), DealerCode}});
    // rtrim takes the padding off the stored number, so a typed A01 matches a column value with
    // trailing blanks.
    q.optional(QStringLiteral("rtrim(fgsh) = :fgsh"), QStringLiteral("fgsh"), ValueOrNull(NumberEdit->text()));
    q.optional(QStringLiteral("fzr like :fzr"), QStringLiteral("fzr"), Contains(ManagerEdit->text()));
    // Ascending zt puts withdrawn outlets, "0", ahead of normal ones, "1".
    q.orderBy(QStringLiteral("zt, jb desc, fdzl desc"));
    return q;
}

void Tfgsf::RunSearch() {
    search();
}

void Tfgsf::OpenOutlet() {
    if (!HasRows(dataSet())) return;
    Tfgsxjf editor(this);
    // The editor is built with 编辑 off; it is switched on here when the review allows, and
    // otherwise the outlet opens for viewing.
    editor.EditAction->setEnabled(OutletMayChange());
    ExecModal(editor);
}

void Tfgsf::SetOutletState(bool active) {
    ChangeOutletState(active);
}

Tfgsxjf::Tfgsxjf(QWidget* parent) : DocumentForm(dm->cds_fgs, parent) {
    setObjectName(QStringLiteral("fgsxjf"));
    setWindowTitle(QStringLiteral("销售网点"));
    setFieldsPerRow(3);
    setCloseQuestion(QStringLiteral("确认放弃保存当前信息吗？             "));
    struct Box {
        const char* label;
        const char* field;
        // False for what the dealer may see but not alter, such as the outlet number and the
        // agency areas.
        bool changeable;
    };
    const Box boxes[] = {
        {"经销商号", "jxsh", false},          {"经销商简称", "jxsjc", false},        {"网点编号", "fgsh", false},
        {"网点简称", "fgsjc", false},         {"网点名称", "fgsmc", false},          {"负责人职务", "fzrzw", true},
        {"座机", "fgsdh", true},              {"传真", "cz", true},                  {"默认送货城市", "szcs", true},
        {"代理区域（县级市）", "ssqy", false}, {"代理区域（地级市）", "yjssqy", false}, {"邮编", "yb", true},
        {"地址", "fgsdz", true},              {"所在省份", "szsf", true},            {"负责人", "fzr", true},
        {"负责人手机", "fzrsj", true},        {"信息员", "xxy", true},               {"联系方式", "xxylxfs", true},
        {"QQ", "qq", true},                   {"备注", "memo", true},                {"厂家授权书", "cjsqs", false},
        {"厂家授权日期", "cjsqrq", false},    {"工商局授权书", "gsjsqs", false},     {"备案日期", "gsjbarq", false},
        {"授权变更日期", "sqsbgrq", false},   {"营业执照", "baclsdrq", false},       {"公司名称更改", "gsmcgg", false},
        {"附件", "url", false},               {"发布", "fb", false},                 {"一级经销商号", "yjjxsh", false},
        {"级别", "jb", false},                {"办事处", "swdb", false},             {"销售公司", "xsgsdm", false},
        {"大区", "fxc", false},               {"网点种类", "fdzl", false},           {"VI 审核意见", "VIshmemo", true},
        {"VI审核人", "VIshr", true},          {"VI审核时间", "VIshsj", true},
    };
    for (const Box& b : boxes) {
        const FieldSpec decl{
            .field = QString::fromUtf8(b.field), .label = QString::fromUtf8(b.label), .editor = Editor::Text};
        // The address is a long text: its box takes the whole row.
        QWidget* c = decl.field == QLatin1String("fgsdz") ? addWideField(decl, 3) : addField(decl);
        // Disabled for as long as the editor lives: StartEditing lifts the read-only flag of a
        // text box, not this state.
        if (!b.changeable) c->setEnabled(false);
    }
    EditAction = addAction({.caption = QStringLiteral("编辑")}, [this] { StartEditing(); });
    SaveAction = addAction({.caption = QStringLiteral("保存")}, [this] { Save(); });
    PhotoAction = addAction({.caption = QStringLiteral("照片")}, [] { OpenOutletPhotos(); });
    CloseAction = addAction({.caption = QStringLiteral("关闭")}, [this] { reject(); });
    // Off until the caller has looked at the review and turns it on after construction.
    EditAction->setEnabled(false);
    SaveAction->setEnabled(false);
    enable_pd(true);
    // 备注 opens editable.
    if (auto* memo = qobject_cast<QLineEdit*>(control(QStringLiteral("memo")))) {
        // Has to follow enable_pd(true), which would make the box read-only and grey again; the
        // empty sheet takes that grey off.
        memo->setReadOnly(false);
        memo->setStyleSheet(QString());
    }
}

// Needs no fixed list, since the unchangeable boxes were disabled in the constructor and stay so.
// Their background still changes with the others.
void Tfgsxjf::enable_pd(bool readOnly) {
    SetFieldsReadOnly(*this, readOnly);
}

void Tfgsxjf::StartEditing() {
    enable_pd(false);
    ClientDataSet* fgs = master();
    // The row may be in edit state already, for instance after 照片 was pressed.
    if (fgs->State() == dsBrowse) fgs->Edit();
    SaveAction->setEnabled(true);
    EditAction->setEnabled(false);
}

// Not the platform save: a refused row and a failed apply are told in different words.
void Tfgsxjf::Save() {
    ClientDataSet* fgs = master();
    // Checked before Post, so a refused row stays in edit state with what was typed.
    if (RefuseIncompleteOutlet(fgs)) return;
    try {
        if (fgs->State() == dsEdit || fgs->State() == dsInsert) fgs->Post();
        if (!ApplyChanges(*fgs)) {
            MessageBox(QStringLiteral("    网点信息保存失败，检查网点编号号是否重复！    "), kInfo, MsgIcon::Warning);
            // The row was posted above, so it is opened again. The boxes and 保存 are still on, as
            // they are reset on success alone, and the user can correct and save once more.
            fgs->Edit();
            return;
        }
        MessageBox(QStringLiteral("网点信息保存成功！"), kInfo, MsgIcon::Information);
        // Back to read-only, with 编辑 on so that a further correction can start in the same window.
        enable_pd(true);
        SaveAction->setEnabled(false);
        EditAction->setEnabled(true);
    } catch (const Error&) {
        // Reached when a step above throws instead of answering false; the lines that switch 保存
        // off were then skipped, so it stays on.
        MessageBox(FailureWords(QStringLiteral("    网点信息保存失败！    ")), kInfo, MsgIcon::Warning);
    }
}

} // namespace tarvik

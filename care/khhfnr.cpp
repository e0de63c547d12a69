/*
 * Builds the return-visit form over the current visit row and its nested answer lines, laid out as
 * a plain or a scored variant by one constructor flag. Choosing a questionnaire fills the lines,
 * function keys or typed scores answer them, and the hooks on the lines carry the scores into the
 * total of the visit row. The visit dataset has to be open before the form is built, because the
 * nested lines are fetched in the constructor. Writes go to the dataset, with the row put into
 * edit first, and the closing values are set in the hook that runs ahead of the save.
 */
#include "care/khhfnr.h"

#include "care/caresql.h"
#include "care/visitrules.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/siteprofiles.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/devices/devices.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"
#include "prospects/prospectlinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Field writes need a row in edit or insert state. Just the browse state is switched here, so a
// row already being edited or inserted keeps its state and its pending values.
void visitEditing(ClientDataSet* ds) {
    if (ds->State() == dsBrowse) ds->Edit();
}

} // namespace

// The base class is bound to the shared dm->cds_khhf, so what is typed here goes into the dataset
// the visit list prepared and not into a copy.
Tkhhfnr_f::Tkhhfnr_f(QWidget* parent, bool scored) : DocumentForm(dm->cds_khhf, parent), scored_(scored) {
    setObjectName(scored ? QStringLiteral("khhfnr_fz_f") : QStringLiteral("khhfnr_f"));
    setWindowTitle(S("客户回访"));
    setCloseQuestionEnabled(false);
    // With the visit dataset closed, lines_ stays null: the grid gets neither dataset nor hooks,
    // and loadQuestionnaire and answerKey return early.
    lines_ = master()->Active() ? master()->NestedDataSet(QStringLiteral("hfwj")) : nullptr;

    QToolBar* bar = CareToolBar(this, static_cast<QVBoxLayout*>(layout()), 0);
    auto add = [this, bar](const char* name, const char* caption, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption)}, std::move(body), name);
    };
    setSaveWords({.failed = S("信息保存失败。  "), .saved = S("信息保存成功。 ")});
    save_btn = add("save_btn", "保存", [this] { saveClick(); });
    save_btn->setToolTip(S("仅保存录入信息，不改变回访状态。"));
    close_btn = add("close_btn", "关闭", [this] { reject(); });
    record_btn = add("ly_btn", "录音", [this] { recordClick(); });
    play_btn = add("fy_btn", "放音", [this] { playClick(); });
    call_btn = add("xt_btn", "讯通", [this] { callClick(); });
    // The call centre needs both the scored form and the site's own switch. 讯通 and the pair 录音/放音
    // exclude each other, so a scored form on a site without the switch still offers the recording
    // buttons.
    const bool dialled = scored && CurrentSiteProfile().scoredReturnVisits;
    call_btn->setVisible(dialled);
    record_btn->setVisible(!dialled);
    play_btn->setVisible(!dialled);

    // the customer and the call
    setFieldsPerRow(4);
    const bool ro = !scored; // the scored form edits every customer field
    for (const auto& [f, label] : {std::pair{"yhmc", "用户名称"}, {"sj", "手机"}, {"lxdh", "联系电话"},
                                   {"jtdz", "家庭住址"}, {"xsy", "销售员"}, {"xh", "车型"}, {"dph", "底盘号"},
                                   {"gcrq", "购车日期"}})
        addField({.field = QLatin1String(f), .label = S(label), .editor = Editor::Text, .readOnly = ro});
    addField({.field = "khfsj", .label = S("可回访时间"), .editor = Editor::Text});
    addField({.field = "ybkh", .label = S("一般客户"), .editor = Editor::Text});
    addField({.field = "lkh", .label = S("老客户"), .editor = Editor::Text});
    if (scored) {
        addField({.field = "fgbcgyy", .label = S("回访不成功原因"), .editor = Editor::Text});
        addField({.field = "hffs", .label = S("回访方式"), .editor = Editor::Text});
    } else {
        // The empty first entry lets the operator take a chosen reason back.
        addField({.field = "fgbcgyy", .label = S("回访不成功原因"),
                  .codes = {QString(), S("联系不上"), S("拒绝回访"), S("已忽略")}});
        addField({.field = "hffs", .label = S("回访方式"),
                  .codes = {S("电话"), S("短信"), S("QQ/微信"), S("EMAIL"), S("信函"), S("走访"), S("其他")}});
    }
    addField({.field = "hfr", .label = S("回访人"), .editor = Editor::Text});
    addField({.field = "hfrq", .label = S("回访日期"), .editor = Editor::Text});
    addField({.field = "hfsj", .label = S("回访时间"), .editor = Editor::Text});
    addField({.field = "zf", .label = S("总分"), .editor = Editor::Digits});
    if (scored) {
        addField({.field = "zmyd", .label = S("总满意度"), .editor = Editor::Text});
    } else {
        addField({.field = "zmyd", .label = S("总满意度"), .codes = {QString(), S("满意"), S("不满意")}});
        addField({.field = "bmyyy", .label = S("不满意原因"), .editor = Editor::Text});
    }
    setFieldsPerRow(1);
    addField({.field = "memo", .label = S("备注"), .editor = Editor::Memo});
    if (!scored) {
        // Reasons outside the code list may be typed as well, so the box is opened for free text.
        // The cast skips the step if the control is of another class.
        if (auto* c = qobject_cast<DBComboBox*>(control(QStringLiteral("fgbcgyy")))) c->setListOnly(false);
    }
    status_label = new QLabel(this);
    status_label->setObjectName(QStringLiteral("status_label"));
    bodyLayout()->addWidget(status_label);

    // the questionnaire
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(S("问卷类型"), this));
    wjlx_combo = new DBComboBox(this);
    wjlx_combo->setObjectName(QStringLiteral("wjlx"));
    static_cast<DBComboBox*>(wjlx_combo)->setDataField(master(), QStringLiteral("wjlx"));
    static_cast<DBComboBox*>(wjlx_combo)->setListOnly(true);
    static_cast<DBComboBox*>(wjlx_combo)->setDropDownFill([] { return QuestionnaireTypes(); });
    // The list is filled once now, besides the refill at each drop-down. The stored type is read
    // before the items are replaced and put back afterwards, so that changing the list does not
    // lose what the visit holds.
    RunGuarded([this] {
        auto* box = static_cast<DBComboBox*>(wjlx_combo);
        const QString stored = box->currentText();
        box->setItems(QuestionnaireTypes());
        box->setText(stored);
    });
    row->addWidget(wjlx_combo, 1);
    confirm_btn = new QPushButton(S("确定"), this);
    confirm_btn->setObjectName(QStringLiteral("qd_btn"));
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter in
    // another field could then press it and start replacing the questionnaire.
    confirm_btn->setAutoDefault(false);
    row->addWidget(confirm_btn);
    bodyLayout()->addLayout(row);
    connect(confirm_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { loadQuestionnaire(); }); });

    AnswerGrid = new DataGrid(this);
    AnswerGrid->setObjectName(QStringLiteral("AnswerGrid"));
    if (lines_) {
        AnswerGrid->setDataSet(lines_);
        QVector<GridColumn> columns{{QStringLiteral("bh"), S("编号")}, {QStringLiteral("wjlx"), S("问卷类型")},
                                    {QStringLiteral("wt"), S("问题")}};
        // answerKey and scoreLine compare the current cell with the columns myd and fz named here.
        // Renaming or dropping one of them stops the function keys or the weighting.
        if (scored)
            columns << GridColumn(QStringLiteral("bzf"), S("标准分")) << GridColumn(QStringLiteral("fz"), S("得分"))
                    << GridColumn(QStringLiteral("qz"), S("权重")) << GridColumn(QStringLiteral("zzdf"), S("最终分"));
        else
            columns << GridColumn(QStringLiteral("myd"), S("满意度"));
        columns << GridColumn(QStringLiteral("memo"), S("备注"));
        AnswerGrid->setColumns(columns);
        // The question columns are locked before the grid becomes editable, so editing starts with
        // the answers, scores and remarks open and the questions fixed.
        setLineKeysReadOnly(true);
        AnswerGrid->setEditable(true);
        // The two hooks depend on their order: the weighted score enters the line before the post,
        // so the total taken after the post already includes it.
        lines_->BeforePost = [this](ClientDataSet& line) { scoreLine(line); };
        lines_->AfterPost = [this](ClientDataSet& line) {
            if (!scored_) return;
            ScoreTotal = VisitScoreTotal(line);
            // Posting a line does not by itself make the visit row writable, so the row is put
            // into edit before its total is set.
            visitEditing(master());
            master()->FieldByName(QStringLiteral("zf")).SetAsString(QString::number(ScoreTotal));
        };
    }
    // The filter sees key presses before the grid does, which lets F1 to F7 be used as answers.
    AnswerGrid->installEventFilter(this);
    AnswerGrid->setMinimumHeight(180);
    bodyLayout()->addWidget(AnswerGrid, 3);
    if (!scored) {
        auto* help = new QLabel(S("说明:在满意度中输入F1-非常满意，F2-满意，F3-一般，F4-不满意，F5-非常不满意，F6-是，F7-否。"), this);
        help->setObjectName(QStringLiteral("help_label"));
        bodyLayout()->addWidget(help);
    }

    // suggestion and complaint
    auto* extra = new QGridLayout;
    jy_check = new QCheckBox(S("建议"), this);
    jy_check->setObjectName(QStringLiteral("jy_check"));
    ts_check = new QCheckBox(S("投诉"), this);
    ts_check->setObjectName(QStringLiteral("ts_check"));
    jynr_memo = new DBMemo(this);
    jynr_memo->setObjectName(QStringLiteral("jynr"));
    jynr_memo->setDataField(master(), QStringLiteral("jynr"));
    tsnr_memo = new DBMemo(this);
    tsnr_memo->setObjectName(QStringLiteral("tsnr"));
    tsnr_memo->setDataField(master(), QStringLiteral("tsnr"));
    for (DBMemo* m : {jynr_memo, tsnr_memo})
        m->setMaximumHeight(80);
    if (QWidget* memo = control(QStringLiteral("memo"))) memo->setMaximumHeight(80);
    extra->addWidget(jy_check, 0, 0);
    extra->addWidget(jynr_memo, 0, 1);
    extra->addWidget(ts_check, 1, 0);
    extra->addWidget(tsnr_memo, 1, 1);
    bodyLayout()->addLayout(extra);
    // Ties a memo to its box. Unticking clears the stored text, so a "0" flag is not saved beside
    // words the operator has just withdrawn; the test for empty text avoids putting the visit into
    // edit for nothing. The signal comes on a change of the box, so building the form clears no
    // text.
    auto follow = [this](QCheckBox* box, DBMemo* memo, const char* field) {
        memo->setEnabled(false);
        connect(box, &QCheckBox::toggled, this, [this, memo, field](bool on) {
            memo->setEnabled(on);
            if (!on && master()->Active() && !master()->FieldByName(QLatin1String(field)).AsString().isEmpty()) {
                visitEditing(master());
                master()->FieldByName(QLatin1String(field)).Clear();
            }
        });
    };
    follow(jy_check, jynr_memo, "jynr");
    follow(ts_check, tsnr_memo, "tsnr");
    if (!scored) {
        opinion_btn = new QPushButton(S("转意见"), this);
        opinion_btn->setObjectName(QStringLiteral("zyj_btn"));
        opinion_btn->setAutoDefault(false);
        bodyLayout()->addWidget(opinion_btn, 0, Qt::AlignRight);
        connect(opinion_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { opinionClick(); }); });
    } else {
        // The member has no initialiser, so the null is set here; code that uses the button must
        // test it on the scored form.
        opinion_btn = nullptr;
    }
}

// A closed dataset, a missing field and a blank value all come back as an empty string, so callers
// need no test of their own but cannot tell the three apart.
QString Tkhhfnr_f::text(const char* field) const {
    const Field* f = master()->Active() ? master()->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// The recording label follows the stored file name. Resetting the running total leaves the stored
// zf alone; on the scored form the next posted line computes both again.
void Tkhhfnr_f::firstShown() {
    status_label->setText(text("lywj").isEmpty() ? QString() : S("有录音"));
    ScoreTotal = 0;
}

// Swaps the answer lines for the questions of the chosen type. Existing lines go only after the
// operator agrees, since their answers go with them.
void Tkhhfnr_f::loadQuestionnaire() {
    const QString type = wjlx_combo->currentText().trimmed();
    if (type.isEmpty()) {
        ShowInfo(S("   请先选择问卷类型!   "));
        return;
    }
    if (!lines_) return;
    if (!lines_->IsEmpty()) {
        if (MessageBox(S("你确定要更换问卷类型吗？"), S("警告"), MsgIcon::Warning, {mbYes, mbNo}) != mbYes) return;
        // Each delete shifts the rows, so the loop returns to the first line and runs until none
        // is left instead of stepping forward.
        while (!lines_->IsEmpty()) {
            lines_->First();
            lines_->Delete();
        }
    }
    PrivateQuery q;
    q.open(CareSql("questions_of_type"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("wjlx"), type}});
    // Each Post below fires the line hooks. While loading_ is set scoreLine returns at once,
    // whatever cell of the grid happens to be current.
    loading_ = true; // new lines carry no score yet
    // bh, wjlx and wt are among the locked fields, so the lock is lifted while the questions are
    // copied in and set again after the loop.
    setLineKeysReadOnly(false);
    for (q->First(); !q->Eof(); q->Next()) {
        lines_->Append();
        // The query supplies the question; the chassis number and visit type come from the visit
        // row, so that each line carries them itself.
        lines_->FieldByName(QStringLiteral("dph")).SetAsString(text("dph"));
        lines_->FieldByName(QStringLiteral("hflx")).SetAsString(text("hflx"));
        for (const char* f : {"wjlx", "bh", "wt"})
            lines_->FieldByName(QLatin1String(f)).SetAsString(q.text(QLatin1String(f)));
        // Weight and standard score are copied as values rather than as text, so they do not pass
        // through a string conversion.
        if (scored_)
            for (const char* f : {"qz", "bzf"})
                lines_->FieldByName(QLatin1String(f)).SetValue(q->FieldByName(QLatin1String(f)).Value());
        lines_->Post();
    }
    loading_ = false;
    setLineKeysReadOnly(true);
    visitEditing(master());
    master()->FieldByName(QStringLiteral("wjlx")).SetAsString(type);
    ScoreTotal = 0;
    lines_->First();
}

// Returns true only when an answer was written, which tells the event filter to swallow the key. A
// disabled save button, an empty questionnaire, another column or a key without an answer leaves
// the line untouched.
bool Tkhhfnr_f::answerKey(int functionKey) {
    if (!lines_ || !save_btn->isEnabled() || !lines_->Active() || lines_->IsEmpty()) return false;
    const QModelIndex at = AnswerGrid->currentIndex();
    if (!at.isValid() || at.column() != AnswerGrid->modelColumnOf(QStringLiteral("myd"))) return false;
    const QString answer = AnswerOfKey(functionKey);
    if (answer.isEmpty()) return false;
    // The line stays in edit after the answer; moving on or saving posts it.
    if (lines_->State() == dsBrowse) lines_->Edit();
    lines_->FieldByName(QStringLiteral("myd")).SetAsString(answer);
    return true;
}

bool Tkhhfnr_f::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AnswerGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key >= Qt::Key_F1 && key <= Qt::Key_F7) {
            bool taken = false;
            // Turns the key code into the number 1 to 7: F3 lies 2 above F1, and 2 + 1 gives 3. If
            // answerKey throws, taken stays false.
            RunGuarded([&] { taken = answerKey(key - Qt::Key_F1 + 1); });
            if (taken) return true;
        }
        // The last line keeps its place: Down adds no line.
        if (key == Qt::Key_Down && lines_ && lines_->RecNo() == lines_->RecordCount()) return true;
    }
    // Function keys that gave no answer arrive here too and keep their usual effect.
    return DocumentForm::eventFilter(watched, event);
}

// Runs before each post of a line. The weighted score is worked out when the current cell is in
// the 得分 column, so a post made from the remarks column leaves zzdf as it was.
void Tkhhfnr_f::scoreLine(ClientDataSet& line) {
    if (!scored_ || loading_) return;
    const QModelIndex at = AnswerGrid->currentIndex();
    if (!at.isValid() || at.column() != AnswerGrid->modelColumnOf(QStringLiteral("fz"))) return;
    const double fz = line.FieldByName(QStringLiteral("fz")).AsFloat();
    const std::optional<double> weighted = WeightedScore(fz, line.FieldByName(QStringLiteral("bzf")).AsFloat(),
                                                         line.FieldByName(QStringLiteral("qz")).AsFloat());
    if (!weighted) {
        ShowInfo(S("你给的评分高于标准分的分数，请重新评分。"));
        return;
    }
    // zzdf is locked against typing, so the lock is opened for this one write.
    setLineKeysReadOnly(false);
    line.FieldByName(QStringLiteral("zzdf")).SetAsFloat(*weighted);
    setLineKeysReadOnly(true);
}

// The caller must have checked lines_: the constructor and loadQuestionnaire do so, and scoreLine
// runs from a hook that exists only with lines. FindField skips a field the dataset lacks.
void Tkhhfnr_f::setLineKeysReadOnly(bool on) {
    // What the operator may not type into the answer grid; the form itself writes them.
    for (const char* f : {"bh", "wjlx", "wt", "zzdf"})
        if (Field* field = lines_->FindField(QLatin1String(f))) field->SetReadOnly(on);
}

// The platform's save: no checks of its own; the boxes and the time of saving written last, the
// outcome told, the list searched again after the form closes.
void Tkhhfnr_f::beforeApply() {
    // Each save writes the flags and the time, so the row is put into edit even if the operator
    // changed nothing.
    visitEditing(master());
    master()->FieldByName(QStringLiteral("sfjy")).SetAsString(jy_check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    master()->FieldByName(QStringLiteral("sfts")).SetAsString(ts_check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    master()->FieldByName(QStringLiteral("UpdateRQ")).SetAsString(GetServerTimeText());
    // An answer still being typed is posted so that it goes along with the save. In the scored
    // form this post also renews zf, which works because the row is already in edit.
    if (lines_ && lines_->State() != dsBrowse) lines_->Post();
}

// The callback is optional, and calling an empty std::function would throw, hence the test. A
// failed save leaves it uncalled.
bool Tkhhfnr_f::saveClick() {
    if (!save()) return false;
    if (onSaved) onSaved();
    return true;
}

void Tkhhfnr_f::recordClick() {
    // The stamp has fourteen digits of the workstation's clock on a 24-hour count: a start at
    // 14:05:09 ends in 140509. Two recordings for one mobile therefore differ from one second to
    // the next.
    const QString name = RecordingName(text("sj"), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    visitEditing(master());
    master()->FieldByName(QStringLiteral("lywj")).SetAsString(name);
    // The name begins with the customer's mobile as stored: the recording still goes into the folder.
    const QString recording = JoinUnderFolder(CareRecordingFolder(), name);
    // An empty path means no usable place under the recording folder, and then no recording is
    // started.
    if (!recording.isEmpty()) SecondPhoneBox().SW_StartFileRecord(0, recording, 6553600);
}

void Tkhhfnr_f::playClick() {
    const QString file = text("lywj");
    if (file.isEmpty()) return;
    OpenFileInFolder(CareRecordingFolder(), file);
}

void Tkhhfnr_f::opinionClick() {
    // The visit's customer becomes an opinion sheet of today; failures on the way say nothing.
    try {
        QString date, time;
        GetServerDate(&date, &time, true);
        ClientDataSet* sheet = dm2->khyj_cds;
        // This is the dataset that the opinion list and its sheet work on, so the sheet shown
        // below finds the new row there as its current one.
        OpenWith(*sheet, CareSql("opinion_empty"));
        QString number;
        QueryString(CareSql("opinion_number"), QStringLiteral("zyh"), number,
                    {{QStringLiteral("ny"), ServerDateCompact.left(6)}, {QStringLiteral("jxsh"), DealerCode}});
        sheet->Append();
        // The visit's fields go under the opinion's names, for instance lxdh into BGDH and gcrq
        // into CCRQ. Of the time the first four characters are kept, so 140509 becomes 1405.
        const QPair<const char*, QString> values[] = {
            {"YJDH", number},       {"FWZH", DealerCode},  {"TCRQ", date},         {"TCSJ", time.left(4)},
            {"dph", text("dph")},   {"DW_CZ", text("yhmc")}, {"SJ", text("sj")},   {"BGDH", text("lxdh")},
            {"XH", text("xh")},     {"CCRQ", text("gcrq")}, {"ZRR", OperatorName}};
        for (const auto& [f, v] : values)
            sheet->FieldByName(QLatin1String(f)).SetAsString(v);
        // The mode "new" opens the customer fields for typing. The two buttons hidden by name step
        // to the previous and next sheet, which has no use with a single new one.
        ShowFormModal({.className = QStringLiteral("Tkhyjgl_khyj_f"), .openMode = QStringLiteral("new")},
                      [](QWidget* form) {
                          for (const char* name : {"sz_btn", "xz_btn"})
                              if (auto* w = form->findChild<QWidget*>(QLatin1String(name))) w->setVisible(false);
                      });
        // A sheet left without posting is cancelled, so the shared dataset does not stay in insert
        // or edit state.
        if (sheet->State() != dsBrowse) sheet->Cancel();
    } catch (const Error&) {
        LogCaught();
    }
}

// The numbers are read before the call form opens and captured by value. The mobile is listed
// first and preselected, the other number stays one choice away.
void Tkhhfnr_f::callClick() {
    const QString mobile = text("sj"), phone = text("lxdh");
    ShowFormModal({.className = QStringLiteral("TXTCall_F")}, [mobile, phone](QWidget* form) {
        if (auto* numbers = form->findChild<QComboBox*>(QStringLiteral("Edit1"))) {
            numbers->clear();
            numbers->addItems({mobile, phone});
            numbers->setCurrentText(mobile);
        }
    });
}

} // namespace tarvik

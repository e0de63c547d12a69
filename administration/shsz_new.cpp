/*
 * Edits one approval step, the current row of the shared dataset cds_shsz, which the caller has
 * appended or selected beforehand. Content, level and position are read-only on the form and are
 * filled by the callbacks of two chooser dialogs; only the memo is typed. The choosers list their
 * rows from cds_pub and cds_tmp, so opening one replaces what those shared datasets held. Saving
 * applies the row and then reads a new step back for its number, so that the same form can go on
 * editing it.
 */
#include "administration/shsz_new.h"

#include "administration/adminsql.h"
#include "administration/shnr.h"
#include "administration/zw.h"
#include "core/datam.h"
#include "core/queries.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kPickHint = QStringLiteral("点击右键选择");

} // namespace

Tshsz_new_f::Tshsz_new_f(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("shsz_new_f"));
    setWindowTitle(QStringLiteral("审核流程"));
    ClientDataSet* ds = dm->cds_shsz;
    watchDataSet(ds);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    layout->addWidget(bar);
    const auto action = [&](const QString& caption, std::function<void()> body) {
        auto* a = new FormAction({.caption = caption}, std::move(body), this);
        a->addTo(bar);
        return a;
    };
    CloseAction = action(QStringLiteral("关闭"), [this] { close(); });
    SaveAction = action(QStringLiteral("保存"), [this] { save_btnClick(); });
    EditAction = action(QStringLiteral("编辑"), [this] { xg_btnClick(); });
    SaveAction->setEnabled(false);

    auto* fields = new QGridLayout;
    const auto edit = [&](int row, const QString& label, const QString& field, bool readOnly) {
        auto* e = new DBEdit;
        e->setObjectName(field);
        e->setDataField(ds, field);
        e->setReadOnly(readOnly);
        fields->addWidget(new QLabel(label), row, 0);
        fields->addWidget(e, row, 1);
        return e;
    };
    // Adds the "..." button beside a field and has this form filter the field's events, so that a
    // double-click in the field opens the same chooser.
    const auto pickButton = [&](int row, DBEdit* e, std::function<void()> body) {
        auto* b = new QToolButton;
        b->setText(QStringLiteral("..."));
        fields->addWidget(b, row, 2);
        e->setToolTip(kPickHint);
        e->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [body = std::move(body)] { RunGuarded(body); });
        return b;
    };
    // The level has no chooser: ChooseContent works it out from the steps already stored for the
    // content.
    LevelEdit = edit(0, QStringLiteral("审核顺序"), QStringLiteral("shjb"), true);
    ContentEdit = edit(1, QStringLiteral("审核内容"), QStringLiteral("nr"), true);
    ContentButton = pickButton(1, ContentEdit, [this] { ChooseContent(); });
    PositionEdit = edit(2, QStringLiteral("审核角色"), QStringLiteral("shzw"), true);
    PositionButton = pickButton(2, PositionEdit, [this] { ChoosePosition(); });
    MemoEdit = edit(3, QStringLiteral("备注"), QStringLiteral("memo"), false);
    layout->addLayout(fields);
    layout->addStretch(1);
}

// Set on showing and not in the constructor, because the caller assigns OpenMode only after
// construction. A new step can be saved at once, a stored one needs 编辑 or a choice first.
void Tshsz_new_f::showEvent(QShowEvent* event) {
    EntryForm::showEvent(event);
    const bool isNew = OpenMode == QLatin1String("new");
    EditAction->setEnabled(!isNew);
    SaveAction->setEnabled(isNew);
    if (isNew) ContentEdit->setFocus();
}

// Answering true consumes the double-click, so the edit does not also select a word.
bool Tshsz_new_f::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ContentEdit) {
            RunGuarded([this] { ChooseContent(); });
            return true;
        }
        if (watched == PositionEdit) {
            RunGuarded([this] { ChoosePosition(); });
            return true;
        }
    }
    return EntryForm::eventFilter(watched, event);
}

// Choosing puts a stored step into edit, as 编辑 does.
void Tshsz_new_f::ensureEditing() {
    ClientDataSet* ds = dm->cds_shsz;
    // A row already in insert or edit state is left as it is. Calling Edit matters only in browse
    // state, where the fields could not be assigned.
    if (ds->State() != dsBrowse) return;
    ds->Edit();
    EditAction->setEnabled(false);
    SaveAction->setEnabled(true);
}

void Tshsz_new_f::xg_btnClick() {
    ClientDataSet* ds = dm->cds_shsz;
    if (!ds->Active() || ds->IsEmpty()) return;
    ds->Edit();
    EditAction->setEnabled(false);
    SaveAction->setEnabled(true);
}

void Tshsz_new_f::ChooseContent() {
    // The chooser shows cds_pub, so the contents are loaded before it is built.
    OpenWith(*dm->cds_pub, AdminSql("approval_contents"));
    Tshnr_f chooser(this);
    chooser.onChoose = [this] {
        ClientDataSet* list = dm->cds_pub;
        const QString content = list->FieldByName(QStringLiteral("nr")).AsString();
        // The new step comes after the highest level stored for its content.
        PrivateQuery last;
        // If the highest stored level is 2, the step gets 3. With no row, or a null level, it
        // stays at 1.
        int level = 1;
        if (last.open(AdminSql("approval_last_level"), {{QStringLiteral("nr"), content}}) &&
            !last->FieldByName(QStringLiteral("shsx")).IsNull())
            level = int(last->FieldByName(QStringLiteral("shsx")).AsInteger()) + 1;
        // Called only once a content is chosen, so leaving the chooser without a choice does not
        // put the step into edit.
        ensureEditing();
        ClientDataSet* ds = dm->cds_shsz;
        ds->FieldByName(QStringLiteral("nr")).SetAsString(content);
        ds->FieldByName(QStringLiteral("px")).SetValue(list->FieldByName(QStringLiteral("px")).Value());
        ds->FieldByName(QStringLiteral("shjb")).SetAsInteger(level);
        return true;
    };
    ExecModal(chooser);
}

// Stores both the name of the position, which the form shows, and its code, so the two always come
// from the same row of the list. The callback refers to the chooser itself, which lives until
// ExecModal returns.
void Tshsz_new_f::ChoosePosition() {
    OpenWith(*dm->cds_tmp, AdminSql("positions_by_code"));
    Tzw_f chooser(this);
    chooser.Mode = QStringLiteral("xz");
    chooser.onChoose = [this, &chooser] {
        if (chooser.Mode != QLatin1String("xz")) return false;
        ClientDataSet* list = dm->cds_tmp;
        ensureEditing();
        ClientDataSet* ds = dm->cds_shsz;
        ds->FieldByName(QStringLiteral("shzw"))
            .SetAsString(list->FieldByName(QStringLiteral("zwmc")).AsString());
        ds->FieldByName(QStringLiteral("shjs"))
            .SetAsString(list->FieldByName(QStringLiteral("zwdm")).AsString());
        return true;
    };
    ExecModal(chooser);
}

void Tshsz_new_f::save_btnClick() {
    ClientDataSet* ds = dm->cds_shsz;
    try {
        // A failed attempt has already posted the row and left it in browse state. Going back into
        // edit lets the operator press 保存 again.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("lb")).SetAsString(QStringLiteral("销售"));
        ds->Post();
        // Post only closes the edit locally; ApplyUpdates sends it and answers the number of
        // refused rows. On failure the buttons stay as they are and the row stays pending until a
        // new attempt or until the list form cancels it.
        if (ds->ApplyUpdates(0) > 0) {
            MessageBox(QStringLiteral("    审核流程保存失败！    "), QStringLiteral("信息"),
                       MsgIcon::Warning);
            return;
        }
    } catch (const Error&) {
        // Reached when an error is thrown, such as a lost connection, and not when the server
        // refuses the row.
        MessageBox(FailureWords(QStringLiteral("    审核流程保存失败，请检查网络是否畅通！    ")),
                   QStringLiteral("信息"), MsgIcon::Warning);
        return;
    }
    MessageBox(QStringLiteral("   审核流程保存成功！    "), QStringLiteral("信息"), MsgIcon::Information);
    findStoredStep();
    EditAction->setEnabled(true);
    SaveAction->setEnabled(false);
}

// A new step gets its number from the database: read it back so that a later 编辑 updates it.
void Tshsz_new_f::findStoredStep() {
    ClientDataSet* ds = dm->cds_shsz;
    // A step that already has a number needs no second look.
    if (!ds->FieldByName(QStringLiteral("bh")).IsNull()) return;
    // The key is taken before Close, while the row can still be read. Content and level are both
    // needed: one content may have steps at levels 1 and 2.
    const QVariantList key{ds->FieldByName(QStringLiteral("nr")).Value(),
                           ds->FieldByName(QStringLiteral("shjb")).Value()};
    try {
        ds->Close();
        ds->Open();
        ds->Locate(QStringLiteral("nr;shjb"), key);
    } catch (const Error&) {
        // The step is stored by now, so a failed reading back is only logged and not shown as a
        // failed save.
        LogCaught();
        // The list reads the steps again when the editor closes.
    }
}

} // namespace tarvik

/*
 * Makes the bound control for a field and reads back what a control shows. EditorFor settles the
 * kind of editor, and CreateBoundControl builds that widget, binds it to dataset and field and
 * names it after the field. ControlText goes the other way, from any widget to its text.
 */
#include "platform/ui/controlfactory.h"

#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"

namespace tarvik {

Editor EditorFor(const ClientDataSet* ds, const FieldSpec& decl) {
    // An editor set by the form wins, then a code list, and only then the field's type. An unknown
    // field or a missing dataset gives a plain text editor.
    if (decl.editor != Editor::Auto) return decl.editor;
    if (!decl.codes.isEmpty()) return Editor::Combo;
    const Field* f = ds ? ds->FindField(decl.field) : nullptr;
    if (!f) return Editor::Text;
    switch (f->DataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd:
        return Editor::Digits;
    case FieldType::Boolean:
        return Editor::Check;
    case FieldType::Memo:
        return Editor::Memo;
    default:
        return Editor::Text;
    }
}

QWidget* CreateBoundControl(ClientDataSet* ds, const FieldSpec& decl, QWidget* parent) {
    const Editor editor = EditorFor(ds, decl);
    const Field* f = ds ? ds->FindField(decl.field) : nullptr;
    QWidget* control = nullptr;
    switch (editor) {
    case Editor::Digits: {
        auto* e = new DigitEdit(parent);
        // Only Float and Bcd fields accept a decimal point; integer fields accept just the minus
        // sign besides digits.
        const bool fractional = f && (f->DataType() == FieldType::Float || f->DataType() == FieldType::Bcd);
        e->setExtraChars(fractional ? QStringLiteral("-.") : QStringLiteral("-"));
        e->setDataField(ds, decl.field);
        e->setReadOnly(decl.readOnly);
        control = e;
        break;
    }
    case Editor::Date: {
        auto* e = new DBDateEdit(parent);
        e->setDataField(ds, decl.field);
        e->setReadOnly(decl.readOnly);
        control = e;
        break;
    }
    case Editor::Memo: {
        auto* e = new DBMemo(parent);
        e->setDataField(ds, decl.field);
        e->setReadOnly(decl.readOnly);
        control = e;
        break;
    }
    case Editor::Combo: {
        auto* e = new DBComboBox(parent);
        e->setItems(decl.codes);
        // A Combo declared without codes is not held to its list.
        e->setListOnly(!decl.codes.isEmpty());
        e->setDataField(ds, decl.field);
        // Combo and check box are made read-only by disabling them, unlike the edit controls.
        e->setEnabled(!decl.readOnly);
        control = e;
        break;
    }
    case Editor::Check: {
        auto* e = new DBCheckBox(parent);
        e->setDataField(ds, decl.field);
        e->setEnabled(!decl.readOnly);
        control = e;
        break;
    }
    // EditorFor does not answer Auto; the label stands here so that each value of the enum leads
    // to a control.
    case Editor::Auto:
    case Editor::Text: {
        auto* e = decl.editMask.isEmpty() ? new DBEdit(parent) : new MaskEdit(decl.editMask, parent);
        e->setDataField(ds, decl.field);
        e->setReadOnly(decl.readOnly);
        control = e;
        break;
    }
    }
    control->setObjectName(decl.field);
    return control;
}

QString ControlText(const QWidget* control) {
    // qobject_cast also accepts derived classes, so the program's own editors are asked before the
    // general Qt ones, which would answer with their plain text.
    if (auto* e = qobject_cast<const DBDateEdit*>(control)) return e->value();
    if (auto* e = qobject_cast<const MaskEdit*>(control)) return e->value();
    if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (auto* e = qobject_cast<const QComboBox*>(control)) return e->currentText();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(control)) return e->toPlainText();
    if (auto* e = qobject_cast<const QCheckBox*>(control))
        return e->isChecked() ? QStringLiteral("1") : QString();
    if (auto* e = qobject_cast<const QDateEdit*>(control))
        return e->date().toString(QStringLiteral("yyyyMMdd"));
    return QString();
}

} // namespace tarvik

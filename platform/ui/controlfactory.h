#pragma once

// Builds the bound control of a field from what the field says of itself (type, size, display
// decoder) and what the form declares (editor kind, code list), so that entry forms declare a
// field once and get the same control everywhere.

#include <QStringList>

class QWidget;

namespace tarvik {

class ClientDataSet;

enum class Editor {
    Auto,   // from the field: numbers -> Digits, Boolean -> Check, Memo -> Memo, else Text
    Text,   // DBEdit
    Digits, // DigitEdit (a "." for fractional fields, "-" for signed ones)
    Date,   // DBDateEdit on "yyyymmdd" text
    Memo,   // DBMemo
    Combo,  // DBComboBox, a pick list of the codes
    Check,  // DBCheckBox ("1" / "0")
};

struct FieldSpec {
    QString field; // the dataset's field
    QString label; // empty: the field's display label
    Editor editor = Editor::Auto;
    bool required = false;
    int gbkWidth = 0;  // most GBK bytes the value may hold; 0: the field's size (text fields)
    QStringList codes; // the pick list of a Combo (a code list); given codes make Auto a Combo
    bool readOnly = false;
    QString editMask; // a Text editor with this edit mask ("9999/99/99;0; "), see MaskEdit
    QString requiredMessage; // a required field's own words when empty; default: label + "不能为空。   "
};

// The editor a declaration gets for its field (Auto resolved).
Editor EditorFor(const ClientDataSet* ds, const FieldSpec& decl);
// A control bound to the declared field of ds, named after the field.
QWidget* CreateBoundControl(ClientDataSet* ds, const FieldSpec& decl, QWidget* parent = nullptr);
// The value a control shows as text ("" for an unchecked box or a blank date): what required-field
// checks and optional query terms read.
QString ControlText(const QWidget* control);

} // namespace tarvik

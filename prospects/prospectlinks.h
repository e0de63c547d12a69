#pragma once

// How the prospect lists open the forms of other units and subsystems: by class name through the
// form registry, so that a form only plugs in. A form opened here receives its settings as
// properties ("OpenMode", "SourceKind", "SourceRecordNo", ...) and has its buttons switched by
// caption, which is all the lists ask of it.
//
//   FormRequest editor{.className = "Tgkjdxjf", .openMode = "open"};
//   editor.disabled << "保存";
//   ShowFormModal(editor);

#include <QStringList>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace tarvik {

class ClientDataSet;

struct FormRequest {
    QString className;
    QString openMode;       // set as OpenMode when not empty
    QVariantMap properties; // further settings, by property name
    QStringList disabled;   // captions of buttons / actions to disable
    QStringList enabled;    // captions of buttons / actions to enable
    QStringList readOnly;   // object names of controls made read-only
    QStringList press;      // captions of buttons / actions pressed before the form is shown
};

// Creates the form of the class, applies the request and shows it modally (a dialog) or as a work
// form. Answers the dialog's result; -1 when the class is not registered ("该功能尚未提供。" is
// shown) and 0 for a work form.
int ShowFormModal(const FormRequest& request, const std::function<void(QWidget*)>& prepare = {});

// The text-message dialog on one recipient (the dealer's account, the operator as sender).
void ShowTextMessageDialog(const QString& mobile, const QString& name);

// 短信 of a list: every row whose trimmed mobile has eleven characters and begins with "1" joins the
// recipient list cds_phone (number and customer name), the list returns to its current row (by
// keyField), and the text-message dialog opens on the current row's mobile and name.
void ShowListTextMessage(ClientDataSet* list, const char* keyField, const char* mobileField,
                         const char* nameField);

// Class names of the forms the prospect lists open.
inline constexpr const char* kProspectEditor = "Tgkjdxjf";
inline constexpr const char* kFollowUpEntry = "Tgkjdgjf";
inline constexpr const char* kTextMessageDialog = "Tfdx";
inline constexpr const char* kPriceList = "Tpzjgf";
inline constexpr const char* kUnlockRecords = "Tjsjl_f";

} // namespace tarvik

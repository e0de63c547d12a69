#pragma once

// The entry form of one document: its fields declared once (label, control, required flag, GBK
// width, code list) and laid out in label/control pairs, the required ones marked, and one save
// path: validate, post, apply the document in one server call, reconcile. Every dataset of the
// document (the master with its nested details, and the datasets of fields added with their own
// dataset) is written in one server call and one server transaction: together or not at all.
//
//   class Tkhdabjf : public DocumentForm {
//     public:
//       Tkhdabjf() : DocumentForm(dm->cds_khda) {
//           setObjectName("khdabjf");
//           addField({.field = "khmc", .label = "客户名称", .required = true, .gbkWidth = 40});
//           addField({.field = "xb", .label = "性别", .codes = {"男", "女"}});
//           addField({.field = "csrq", .label = "出生日期", .editor = Editor::Date});
//           addSaveAction();
//       }
//     protected:
//       bool checkRules() override { ...the form's own refusals... }
//   };

#include "platform/ui/controlfactory.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/ui/requiredvalues.h"
#include "platform/ui/workforms.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace tarvik {

class ClientDataSet;

class DocumentForm : public EntryForm {
    Q_OBJECT
  public:
    explicit DocumentForm(ClientDataSet* master, QWidget* parent = nullptr);

    ~DocumentForm() override;

    ClientDataSet* master() const;

    // A field of the master (or of another dataset of the document): its label, its control from
    // the control factory, the "*" mark when required. Answers the control.
    QWidget* addField(const FieldSpec& decl, ClientDataSet* ds = nullptr);
    // A field whose control reaches over the next places of its row as well, `places` in all (a
    // long text such as an address); the fields after it follow those places. Answers the control.
    QWidget* addWideField(const FieldSpec& decl, int places, ClientDataSet* ds = nullptr);
    // A captioned control that shows something other than a field of the document (a value read
    // elsewhere), in the next place of the fields, as a field would stand there.
    void addDisplay(const QString& caption, QWidget* control);
    // A dataset of the document without fields of its own (its lines in a grid): saved with it;
    // `askOnClose` false: closing the form does not ask about its unsaved changes.
    void addDataSet(ClientDataSet* ds, bool askOnClose = true);
    void setFieldsPerRow(int pairs);
    // Later fields go into this grid (a tab page's, a group box's), filling it from its first
    // cell; nullptr: back to the form's own grid.
    void setFieldGrid(QGridLayout* grid);
    QWidget* control(const QString& field) const;
    QLabel* label(const QString& field) const;
    const QVector<FieldSpec>& fields() const;
    // Marks a field required or not (the dealer's own required fields, a mode of the form).
    void setRequired(const QString& field, bool on);
    // The values the save requires in an order and words of the form's own (a site's own among
    // them), told after the fields' widths and the dealer check, before checkRules(): the first one
    // empty after trimming shows its message and takes the focus (RequiredValuesFilled). Once a form
    // names its required values so, the required marks of its fields only mark: the list tells them.
    // Each call adds to the list.
    void addRequiredValues(const QVector<RequiredValue>& values);

    QGridLayout* fieldsLayout() const;
    QVBoxLayout* bodyLayout() const; // below the fields: details, grids
    QHBoxLayout* buttonLayout() const;

    FormAction* addAction(const ActionSpec& decl, std::function<void()> body); // a button below
    FormAction* addSaveAction(const QString& caption = QStringLiteral("保存"));
    FormAction* addCancelAction(const QString& caption = QStringLiteral("取消"));

    // The checks before saving: required fields (label + "不能为空。   ", unless the form names its
    // required values, addRequiredValues), GBK widths, the installed dealer check, the form's
    // required values and checkRules(). The first refusal is shown, its control focused.
    bool validate();
    // Tell "nothing to save" when the document holds no change (setNothingToSaveWords, before the
    // checks), ask the save's question when it asks one before the checks, validate, ask it after
    // them (setSaveQuestion), post every dataset of the document (telling "nothing to save" when it
    // is told after the post and nothing changed), apply all their changes in one server call
    // (ApplyUpdatesTogether), and close with accept() when the server took every row (unless the
    // form stays open, setClosedBySave). A rejected row writes nothing and stays in the form with
    // every change log kept (the dataset's reconcile handler has told the operator). Answers whether
    // it saved.
    bool save();

    // A check every document form runs after its own fields (the data module installs the dealer's
    // required-field table). Answers the previous one.
    using FormCheck = std::function<bool(QWidget* form)>;
    static FormCheck SetDealerCheck(FormCheck check);

    // What a save tells in the form's own words, under `caption`: `failed` (with `failedIcon`) when the
    // server refuses a row or the apply fails (then followed by the server's reason when it refused
    // the whole save and the refusal was not told where it was received, see FailureWords; a lost
    // connection still goes to the error handler first, which connects again), and so when a step of
    // beforeApply() run through runSaveStep() fails; `saved` after the write, before afterSave(),
    // under `savedCaption` when one is given. Empty: the reconcile handler tells a refusal, an error
    // of the apply goes to the error handler, and a save closes without a word.
    struct SaveWords {
        QString failed;
        QString saved;
        QString caption = QStringLiteral("提示");
        MsgIcon failedIcon = MsgIcon::Information;
        QString savedCaption;
    };
    void setSaveWords(const SaveWords& words);
    // Whether a save closes the form (default); a form that stays open for the next change: false.
    void setClosedBySave(bool on);
    // The form's own save hands the document to this procedure instead of applying it: declared on
    // the master (ClientDataSet::SetStoredByProcedure) while the form lives, as a master shared with
    // forms that apply it is stored so only while this one works on it.
    void setStoredByProcedure(const QString& name);
    // Shows the document without offering any change: every bound control of the form (its fields'
    // edits, drop-downs and boxes, a button that writes a field) takes no typing or is disabled.
    void showOnly();

    // The question a save asks before it writes ("你确定要保存吗？"), in the form's words and buttons:
    // after the checks (or before them, `beforeChecks`); any answer but `proceed` ends the save with
    // nothing changed. Empty text: no question (default).
    struct SaveQuestion {
        QString text;
        QString caption = QStringLiteral("提示");
        MsgIcon icon = MsgIcon::Question;
        MsgButtons buttons{mbYes, mbNo};
        MsgButton defaultButton = mbNone;
        MsgButton proceed = mbYes;
        bool beforeChecks = false;
    };
    void setSaveQuestion(const SaveQuestion& question);
    // What a save tells when the document holds no change, and ends there: before the checks, once
    // pending edits are posted (default), or `afterPost`: after the checks, the question and
    // beforeApply(), when the posted document holds no change. Empty text: none (default; a save
    // without changes writes nothing and goes on as a saved one).
    struct NothingToSaveWords {
        QString text;
        QString caption = QStringLiteral("提示");
        MsgIcon icon = MsgIcon::Information;
        bool afterPost = false;
    };
    void setNothingToSaveWords(const NothingToSaveWords& words);

  protected:
    // The form's own refusals; shown with ShowInfo / ShowWarning by the form. Default: none.
    virtual bool checkRules() { return true; }
    // After the checks, before the post: what the save writes last (a number drawn, a time stamp).
    // An error it lets go breaks the save off (the error handler tells it); nothing is written.
    virtual void beforeApply() {}
    // The one way a step of beforeApply() that failed stops the save, once the form has told why:
    // nothing is written, the form stays as it is.
    void stopSave();
    // Runs a step of beforeApply() that talks to the server (a number it draws) as the save's own: an
    // error of it is told in the failure words (setSaveWords; the error handler first for a lost
    // connection) and stops the save (stopSave). Answers whether the step ran. Without failure words
    // the error goes on and breaks the save off.
    bool runSaveStep(const std::function<void()>& step);
    // After a save that wrote nothing once beforeApply() had run (the server refused, a step stopped
    // it, an error broke it off): what beforeApply() did outside the document is undone (a file
    // uploaded for it removed).
    virtual void saveRefused() {}
    // After a successful apply, before the form closes (refresh a list, print, ...).
    virtual void afterSave() {}

  private:
    struct State;
    std::unique_ptr<State> d_; // the fields, the save's declared steps, the layout (documentform.cpp)
};

// The message of a text wider than its column: "“客户名称”的长度不能超过40个字节（一个汉字占两个字节）。   "
QString GbkWidthMessage(const QString& label, int width);

// The first of the values, in their order, empty after trimming (the text of its control, the
// value of the master's field where it has none) refused with its message (information box "提示")
// and its control focused: false. True when every one holds a value. A save of a form's own (not the
// platform save) tells its required values so too.
bool RequiredValuesFilled(const DocumentForm& form, const QVector<RequiredValue>& values);

} // namespace tarvik

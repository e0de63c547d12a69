/*
 * Carries one record between the program's datasets and the window of another Windows program. For
 * mapped brands the rows opened into the work dataset say which window to find and, row by row,
 * which field belongs to which control and how to reach it. Filling and reading back share that
 * lookup and the path walk, and the brand's variant decides steps, input method and special rules.
 * The work-order copying at the end needs no mapping rows: it relies on fixed child positions and
 * mouse offsets, so it depends on the layout of the window it drives.
 */
#include "dealerlink/windowcopy.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "dealerlink/copydispatch.h"
#include "dealerlink/linksql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "platform/win/windows.h"

namespace tarvik {

namespace {

// Values of "zdlb" in a mapping row. A number outside this list is handled as plain text. kCombo
// matters only when filling by messages; with key input such a row is pasted like text.
enum Kind { kDate = 1, kYesNo = 2, kAction = 3, kCombo = 4 };

QString text(const ClientDataSet& ds, const char* field) {
    return ds.FieldByName(QString::fromLatin1(field)).AsString();
}

// A mapping row whose field name begins with "other" enters its constant text.
bool isConstant(const QString& field) {
    // Case is ignored because filling passes the name in upper case while reading passes it as
    // stored.
    return field.left(5).compare(QLatin1String("other"), Qt::CaseInsensitive) == 0;
}

// The control of the current mapping row: from the top-level window, step N takes the first child
// of class mb_vN (any class when empty) and moves on mb_dN - 1 siblings of any class.
WindowId resolvePath(WindowSystem& windows, WindowId top, const ClientDataSet& row, int steps) {
    // With mb_v1 = "Edit", mb_d1 = 3 and mb_d2 = 0, the walk takes the first child of class
    // "Edit", moves on two siblings and stops there.
    WindowId at = top;
    for (int n = 1; n <= steps; ++n) {
        Field* d = row.FindField(QStringLiteral("mb_d%1").arg(n));
        // A missing column counts as 0 and ends the path, so the step limit may exceed the columns
        // present. A row whose mb_d1 is 0 addresses the top-level window itself.
        const int position = d ? int(d->AsInteger()) : 0;
        if (position == 0) break;
        Field* v = row.FindField(QStringLiteral("mb_v%1").arg(n));
        const QString windowClass = v ? v->AsString().trimmed() : QString();
        at = windows.FirstChild(at, windowClass);
        for (int i = 1; i < position && at; ++i)
            at = windows.NextSibling(at);
        // A break in the chain ends the walk, so no further step searches below window 0.
        if (!at) return 0;
    }
    return at;
}

// The mapping rows of the brand and category into work, and the window they address (0 after the
// message when it is not there).
WindowId findTarget(const QString& brand, const QString& category, ClientDataSet& work) {
    // The window is taken from the row the dataset stands on after opening; the window fields of
    // later rows are not looked at. The rows stay open in work for the caller's loop.
    OpenWith(work, LinkSql("mapping"), {{QStringLiteral("cp"), brand}, {QStringLiteral("lb"), category}});
    return FindOtherSystemWindow(text(work, "mb_xtmc").trimmed(), text(work, "mb_threadName").trimmed(),
                                 text(work, "mb_className").trimmed(), text(work, "mb_titleName").trimmed(),
                                 text(work, "mb_titleOtherName").trimmed());
}

} // namespace

// Members not named here keep the defaults of the struct, so changing a default also changes these
// brands. For example, "东风本田" still has focusReturn and mileageRule on.
WindowCopyVariant WindowVariant(const char* brand) {
    const QString b = QString::fromUtf8(brand);
    if (b == QStringLiteral("东风本田")) return {.fillSteps = 10, .readSteps = 10};
    if (b == QStringLiteral("广汽本田"))
        return {.fillSteps = 10,
                .messageInput = true,
                .plateAndInsurance = true,
                .readSteps = 10,
                .mileageRule = false,
                .readSkipsActions = true};
    if (b == QStringLiteral("一汽马自达"))
        return {.fillSteps = 20, .messageInput = true, .focusReturn = false};
    if (b == QStringLiteral("东风雪铁龙") || b == QStringLiteral("DS") || b == QStringLiteral("奥迪"))
        return {.fillSteps = 20, .readSteps = 20};
    if (b == QStringLiteral("Brenlow"))
        return {.fillSteps = 20, .messageInput = true, .focusReturn = false, .readSteps = 20};
    throw DataSetError(QStringLiteral("没有这个品牌的复制方式：") + b);
}

// Reads the source's current row without moving it, and leaves work at its end. Each row goes
// through the same stages: fetch the value, shape it by kind, find the control, give it the focus,
// enter the value, wait.
void FillWindowByMapping(const WindowCopyVariant& variant, const QString& brand, const QString& category,
                         ClientDataSet& source, ClientDataSet& work, QWidget* callerForm) {
    const WindowId target = findTarget(brand, category, work);
    if (!target) return;
    WindowSystem& windows = Windows();
    windows.SetForeground(target);
    windows.Wait(1000);
    // Every value passes through the clipboard; the operator's own text comes back afterwards,
    // also when a row fails.
    struct ClipboardKeeper {
        // The clipboard is read when keeper is made, before the first row overwrites it. The
        // destructor puts the text back on every way out of the function, exceptions included.
        WindowSystem& w;
        QString saved;
        ~ClipboardKeeper() { w.SetClipboardText(saved); }
    } keeper{windows, windows.ClipboardText()};
    for (work.First(); !work.Eof(); work.Next()) {
        // Upper case lets the comparisons with "CLH", "TBRQ" and "BXDQ" below match however the
        // mapping spells the field.
        const QString field = text(work, "y_zd").trimmed().toUpper();
        if (field.isEmpty()) continue;
        const int kind = int(work.FieldByName(QStringLiteral("zdlb")).AsInteger());
        QString value = isConstant(field) ? text(work, "y_zdmc") : source.FieldByName(field).AsString();
        if (variant.plateAndInsurance && field == QLatin1String("CLH")) value.remove(u'-');
        const WindowId control = resolvePath(windows, target, work, variant.fillSteps);
        value = value.trimmed();
        // "20240315" becomes "2024-03-15"; a date of any other length is entered as it is.
        if (kind == kDate && value.size() == 8)
            value = value.left(4) + u'-' + value.mid(4, 2) + u'-' + value.mid(6, 2);
        // Only the exact texts "False" and "True" are translated. Anything else turns empty and is
        // therefore skipped below.
        if (kind == kYesNo)
            value = value == QLatin1String("False")  ? QStringLiteral("否")
                    : value == QLatin1String("True") ? QStringLiteral("是")
                                                     : QString();
        // An empty value leaves the control as it was; it does not clear it. This holds for action
        // rows too: the value is never typed there, but it must be non-empty for the button to be
        // pressed.
        if (value.isEmpty()) continue;
        // A control that is not there takes nothing: the keys would land wherever the focus is.
        if (!control) continue;
        // The two dates are made writable only when the source has a non-blank BXGS. Without one
        // the value is still sent, but the read-only state is left alone.
        if (variant.plateAndInsurance && (field == QLatin1String("TBRQ") || field == QLatin1String("BXDQ"))) {
            Field* company = source.FindField(QStringLiteral("BXGS"));
            if (company && !company->AsString().trimmed().isEmpty())
                windows.Send(control, WindowMessage::ClearReadOnly);
        }
        windows.SetClipboardText(value);
        // The key strokes below name no window and land wherever the focus is, so these messages
        // must come before them.
        windows.Send(control, WindowMessage::KillFocus, control);
        windows.Send(control, WindowMessage::SetFocus, control);
        windows.Send(control, WindowMessage::Activate, control);
        if (!variant.messageInput) {
            if (kind == kAction) {
                windows.Key(Qt::Key_Return, true);
                windows.Key(Qt::Key_Return, false);
            } else {
                // The releases mirror the presses. If Control stayed down, the keys of the next
                // rows would act as shortcuts.
                windows.Key(Qt::Key_Control, true);
                windows.Key(Qt::Key_V, true);
                windows.Key(Qt::Key_V, false);
                windows.Key(Qt::Key_Control, false);
            }
        } else if (kind == kAction) {
            windows.Send(control, WindowMessage::LeftButtonDown);
            windows.Send(control, WindowMessage::LeftButtonUp);
            windows.Wait(500);
        } else if (kind == kCombo) {
            windows.SelectComboEntry(control, value);
        } else {
            // Everything is selected first so that the paste replaces the old text instead of
            // adding to it.
            windows.Send(control, WindowMessage::SelectAll);
            windows.Send(control, WindowMessage::Paste);
        }
        // The other program needs time to take the paste before the next row, or the keeper after
        // the last one, changes the clipboard.
        windows.Wait(1000);
    }
    // After the category "维修材料" the other program's window stays in front, whatever the variant
    // says.
    if (variant.focusReturn && category != QStringLiteral("维修材料")) windows.BringForward(callerForm);
}

// Works on the target's current row and does not post it. Unlike filling, it neither brings the
// window forward nor touches the clipboard.
void ReadWindowByMapping(const WindowCopyVariant& variant, const QString& brand, const QString& category,
                         ClientDataSet& target, ClientDataSet& work, QWidget* callerForm) {
    (void)callerForm;
    const WindowId window = findTarget(brand, category, work);
    if (!window) return;
    WindowSystem& windows = Windows();
    for (work.First(); !work.Eof(); work.Next()) {
        const QString field = text(work, "y_zd").trimmed();
        // A constant row has no dataset field behind it, so there is nothing to write back.
        if (field.isEmpty() || isConstant(field)) continue;
        const int kind = int(work.FieldByName(QStringLiteral("zdlb")).AsInteger());
        if (variant.readSkipsActions && kind == kAction) continue;
        const WindowId control = resolvePath(windows, window, work, variant.readSteps);
        if (!control) continue; // no control, nothing read: the field keeps its value
        // A window-text request of 33 characters with its terminator brings at most 32.
        QString value = windows.WindowText(control, 32).trimmed();
        // The reverse of filling: "2024-03-15" is stored as "20240315".
        if (kind == kDate) value.remove(u'-');
        // Any text other than the two known words, an empty one included, is stored as empty.
        if (kind == kYesNo)
            value = value == QStringLiteral("否")   ? QStringLiteral("False")
                    : value == QStringLiteral("是") ? QStringLiteral("True")
                                                    : QString();
        // "12345.6" is stored as "12345". A text that starts with the point is left whole, because
        // the position must be above 0.
        if (variant.mileageRule && field.compare(QLatin1String("JCLC"), Qt::CaseInsensitive) == 0) {
            const qsizetype point = value.indexOf(u'.');
            if (point > 0) value = value.left(point);
        }
        // An empty control text is written as well and clears the field, whereas a missing control
        // leaves it unchanged.
        target.FieldByName(field).SetAsString(value);
    }
}

namespace {

// Year, month and day of an eight-character date as "yyyy/mm/dd", with the time after a blank;
// another date stays as it is, without the time.
QString orderTime(const QString& date, const QString& time) {
    if (date.size() != 8) return date;
    return date.left(4) + u'/' + date.mid(4, 2) + u'/' + date.mid(6, 2) + u' ' + time;
}

// The offset counts from the window's top left corner. The button goes down only after a further
// relative move of 5 by 5, so the click is not exactly at dx, dy.
void clickAt(WindowSystem& windows, const QRect& window, int dx, int dy) {
    windows.SetCursorPos(window.topLeft() + QPoint(dx, dy));
    windows.Wait(100);
    windows.MoveMouseBy(5, 5);
    windows.MouseButton(MouseButton::Left, true);
    windows.MouseButton(MouseButton::Left, false);
}

} // namespace

// The steps depend on each other: first statement, find the window, open the entry by mouse, fill
// the controls by position, wait for the operator, second statement. A false result means the
// second statement has not run, though the first one has.
bool FillNavecoWorkOrder(ClientDataSet& source) {
    const QString order = text(source, "WTSH").trimmed();
    const QString customer = text(source, "KHH").trimmed();
    const QString vin = text(source, "DPH").trimmed();
    ExecuteWith(*dm->cds_tmp, LinkSql("datacopy2"),
                {{QStringLiteral("fwzh"), ServiceStationNo},
                 {QStringLiteral("fc"), ServiceBranchCode},
                 {QStringLiteral("wtsh"), order},
                 {QStringLiteral("khh"), customer},
                 {QStringLiteral("dph"), vin}});
    WindowSystem& windows = Windows();
    windows.Wait(1000);
    const WindowId form = windows.FindWindow(QStringLiteral("FNWND390"), QStringLiteral("委托单"));
    if (!form) {
        ShowInfo(QStringLiteral("请先打开NAVECO维修厂管理系统中的委托单界面。"));
        return false;
    }
    windows.SetForeground(form);
    // This lookup goes by title alone. The left click falls close to the right click, on whatever
    // that has brought up there.
    if (const WindowId any = windows.FindWindow(QString(), QStringLiteral("委托单"))) {
        windows.Wait(200);
        windows.SetCursorPos(windows.WindowRect(any).topLeft() + QPoint(400, 200));
        windows.Wait(100);
        windows.MouseButton(MouseButton::Right, true);
        windows.MouseButton(MouseButton::Right, false);
        windows.Wait(100);
        windows.MoveMouseBy(5, 5);
        windows.MouseButton(MouseButton::Left, true);
        windows.MouseButton(MouseButton::Left, false);
    }
    windows.Wait(2000);
    // The code selection is optional; when it is absent the sequence simply goes on. Its rectangle
    // is read once for both clicks, so the window must stay in place between them.
    if (const WindowId codes = windows.FindWindow(QString(), QStringLiteral("故障代码选择"))) {
        windows.SetForeground(codes);
        windows.Wait(200);
        const QRect r = windows.WindowRect(codes);
        clickAt(windows, r, 350, 40);
        windows.Wait(1000);
        clickAt(windows, r, 400, 40);
    }
    windows.Wait(200);
    const WindowId first = windows.FirstChild(form, QString());
    // Counts siblings from 0, so control(43) is the 44th child of the form. A control added to or
    // removed from that window shifts the numbers after it.
    const auto control = [&](int n) {
        WindowId at = first;
        for (int i = 0; i < n && at; ++i)
            at = windows.NextSibling(at);
        return at;
    };
    const auto set = [&](int n, const QString& value, int wait) {
        windows.SetWindowText(control(n), value);
        windows.Wait(wait);
    };
    // The plate takes a dash after its province character and letter (three GBK bytes).
    QString plate = text(source, "cph").trimmed();
    // "苏A12345" becomes "苏A-12345". The head is three GBK bytes but two characters, so the rest
    // starts at head.size() and not at 3.
    if (GbkLength(plate) > 3) {
        const QString head = GbkLeft(plate, 3);
        plate = head + u'-' + plate.mid(head.size());
    }
    const WindowId plateBox = control(43);
    set(43, plate, 200);
    // Setting the text is not the same as typing it, so the box gets the focus messages and a
    // Return key afterwards. The key follows the focus.
    windows.Send(plateBox, WindowMessage::KillFocus, plateBox);
    windows.Send(plateBox, WindowMessage::SetFocus, plateBox);
    windows.Send(plateBox, WindowMessage::Activate, plateBox);
    windows.Key(Qt::Key_Return, true);
    windows.Key(Qt::Key_Return, false);
    const QString entered = orderTime(text(source, "JZRQ"), text(source, "jzsj"));
    set(13, entered, 100);
    set(23, entered, 100);
    set(22, orderTime(text(source, "yjwgrq"), text(source, "yjwgsj")), 100);
    set(60, text(source, "SXR"), 100);
    set(59, text(source, "SXR_SJH"), 100);
    set(58, text(source, "ZJHM"), 100);
    set(56, text(source, "xslc"), 100);
    // The level is compared as text: "0.5" chooses "1/2", while "0.50" matches no entry and leaves
    // the combo box alone.
    static const char* const fuel[][2] = {
        {"0", "空"}, {"0.25", "1/4"}, {"0.5", "1/2"}, {"0.75", "3/4"}, {"1", "满"}};
    const QString level = text(source, "SYRL");
    for (const auto& f : fuel)
        if (level == QLatin1String(f[0])) windows.SelectComboEntry(control(52), QString::fromUtf8(f[1]));
    windows.Wait(100);
    set(55, text(source, "XCBYLC"), 100);
    set(12, text(source, "GZMS"), 1000);
    // The copying pauses here while the operator finishes in the other program; any answer but OK
    // skips the second statement.
    if (AskOkCancel(
            QStringLiteral("请在“NAVECO汽车维修管理系统”中，点击“完成”按钮返回此界面，点击“确认”按钮！"),
            false) != mbOk)
        return false;
    // The keys are those read at the start, so both statements concern the same order, but the
    // customer number is passed empty here.
    ExecuteWith(*dm->cds_tmp, LinkSql("datacopy1"),
                {{QStringLiteral("fwzh"), ServiceStationNo},
                 {QStringLiteral("fc"), ServiceBranchCode},
                 {QStringLiteral("wtsh"), order},
                 {QStringLiteral("khh"), QString()},
                 {QStringLiteral("dph"), vin}});
    return true;
}

} // namespace tarvik

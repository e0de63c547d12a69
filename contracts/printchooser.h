#pragma once

// What the two print-type choosers of the print centre share: a small cream dialog, centred on the
// screen, with three options in one group (the first selected) and "确定", which records the code of
// the selected option where the chooser keeps it and closes. Closing it otherwise records nothing.

#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;

namespace tarvik {

class PrintTypeChooser : public QDialog {
    Q_OBJECT
  public:
    struct Option {
        const char* caption;
        const char* code;
    };
    // Options in the order first, second, third: RadioButton3, RadioButton1, RadioButton2.
    PrintTypeChooser(const QString& formName, const Option (&options)[3], bool closeBox, QWidget* parent);

    QRadioButton *RadioButton3, *RadioButton1, *RadioButton2;
    QPushButton* Button1; // 确定
    // The code chosen with "确定" (empty while none was).
    QString Choice;

    void Button1Click();

    // The contract editor that is open, if any (its property PrintVariant takes the choice).
    static QWidget* OpenContractEditor();

  protected:
    // Where the code goes.
    virtual void record(const QString& code) = 0;

  private:
    const Option* options_;
};

} // namespace tarvik

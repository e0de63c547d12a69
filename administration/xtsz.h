#pragma once

// "系统设置": the workstation switches of "configure.ini" and the dealer's parameters of the text
// messages, customer sharing and the shared update folder.

#include <QDialog>
#include <QMap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tarvik {

class Txtszf : public QDialog {
    Q_OBJECT
  public:
    explicit Txtszf(QWidget* parent = nullptr);

    // Workstation switches by their key in "configure.ini" [login].
    QMap<QString, QCheckBox*> IniBoxes;
    // Dealer switches stored as a row of their code (DXFS, SJDXFS, DCDXFS, JCDXFS, GXKH).
    QMap<QString, QCheckBox*> ParameterBoxes;
    // Message bodies by code (DXNR, SJDXNR, DCDXNR, JCDXNR).
    QMap<QString, QPlainTextEdit*> Bodies;
    QLineEdit *MinutesEdit, *FolderEdit;
    QLabel* FolderLabel;
    QTabWidget* Pages;
    QPushButton *OkButton, *CancelButton;

    void SpeedButton1Click(); // 确定

  private:
    void load();
    void writeIni();
};

} // namespace tarvik

#pragma once
// Translation of whole forms and the language menu. Components are found by object name:
// a form's objectName is its form name, each child's objectName its component name. The
// classes, tested in this order for every object of the form (pre-order):
//   memo           QPlainTextEdit / QTextEdit  ".lines.strings[i]"
//   tab sheet      page of a QTabWidget        ".Caption" (the tab's text)
//   menu item      QMenu, QAction in a menu    ".Caption"
//   tool bar       QToolBar                    ".buttons[i].Caption" (its actions)
//   column grid    QTableView                  ".Columns[i].Header"
//   combo box      QComboBox                   ".Hint", ".Text", ".items[i]" (selection kept)
//   group box, label, button, speed button (QToolButton), radio button   ".Caption"
//   check box      QCheckBox                   ".Caption", ".Hint"
//   labelled edit  QLineEdit with an unnamed buddy QLabel   ".EditLabel.Caption", then ".Caption"
//   image          QLabel showing a pixmap     picture PREFIX_FORM_COMPONENT of the library
//   radio group    QGroupBox whose QRadioButtons are unnamed   ".Caption", ".items[i]"
// A captioned panel is a QLabel. Tool tips are the hints.

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QObject;
class QWidget;

void TranslateForm(QWidget* form, const QString& prefix);
bool LoadTranslatedJpeg(const QString& name, const QString& resourceType, QLabel* image);
bool ApplyTranslatedFonts(QWidget* form);
bool ApplyTranslatedControlFont(QWidget* control);

// Language items carry their LType as data().
void CheckLanguageMenu(QMenu* languageMenu);
// Starts a program detached with its arguments.
using RestartProgram = std::function<void(const QString& program, const QStringList& arguments)>;
// Asks through the prompt service; on Yes stores the item's LType, closes the main window and
// starts the program again (QProcess::startDetached unless restart is given).
void SwitchLanguage(QWidget* mainForm, QAction* menuItem, const RestartProgram& restart = {});

// Keys TranslateForm looks up for properties of the form that hold text.
QStringList CollectTranslationKeys(QWidget* form, const QString& prefix);
// Those of them the active key table lacks: a form test fails on a non-empty answer.
QStringList MissingTranslationKeys(QWidget* form, const QString& prefix);
// Labels, buttons and group boxes that show a text but have no object name, so no key can
// reach them (items of radio groups and labels of labelled edits excepted): "Class: text".
QStringList UnnamedTextControls(QWidget* form);

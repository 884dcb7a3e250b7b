#pragma once
// The order-entry preferences: trading and entry switches, the order of the entry fields, the
// order and link-loss sounds, the market open and close sounds, colours and the stop-loss page
// of a condition plug-in. Made by the main window for one modal use. After OK the main window
// reloads its preferences (TPreferencesFile::LoadPreferences), applies them and tells the
// plug-ins; the link alerts are in the sound manager already.

#include "foundation/ui/ufrmBaseForm.h"
#include "uEntrustConfig.h"

#include <QColor>
#include <array>
#include <functional>
#include <optional>

class IStopConfigPage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class Sound;
class TSoundManager;

class TfrmEntrustConfig : public TfrmBaseForm {
    Q_OBJECT
public:
    using FileChooser = std::function<QString(const QString& current)>;
    using ColourChooser = std::function<std::optional<QColor>(const QColor& current)>;

    // programFolder: the default sounds; sound plays and stops the rows' files (may be null).
    TfrmEntrustConfig(QString programFolder, Sound* sound, QWidget* parent = nullptr);

    void SetIniFileName(const QString& path) { iniPath_ = path; }
    void SetMainWindowLook(const TMainWindowLook& look) { look_ = look; }
    void SetSoundManager(TSoundManager* sounds) { sounds_ = sounds; }
    // The site's answer allows reverse open; otherwise its controls are hidden.
    void SetReverseOpenAllowed(bool allowed) { reverseOpenAllowed_ = allowed; }
    // The condition plug-ins' settings page (null: there is none).
    void SetStopConfigPage(IStopConfigPage* page) { stopPage_ = page; }
    // Tests give their own file and colour choices; the defaults open the standard dialogs.
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetColourChooser(ColourChooser chooser) { chooseColour_ = std::move(chooser); }

    void LoadEntrustConfig();
    TEntrustConfigValues Values() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildOrderPage();
    QWidget* buildSoundPage();
    QWidget* buildQuotationPage();
    QWidget* buildOtherPage();
    QWidget* addSoundRow(QWidget* page, int index, const QString& caption, QLineEdit* path, QLineEdit* interval);
    void moveField(int delta);
    void resetFieldOrder();
    void selectSoundFile(QLineEdit* edit);
    void playSoundFile(QLineEdit* edit);
    void showColourSample();
    void pickColour();
    void setUpStopPage();
    void btnOkClick();

    QString programFolder_;
    Sound* sound_;
    QString iniPath_;
    TMainWindowLook look_;
    TSoundManager* sounds_ = nullptr;
    bool reverseOpenAllowed_ = true;
    IStopConfigPage* stopPage_ = nullptr;
    bool stopPageShown_ = false;
    FileChooser chooseFile_;
    ColourChooser chooseColour_;
    int profitColour_ = 255;
    int loseColour_ = 32768;

    QTabWidget* pgc1_;
    QLabel* lblhint_;
    std::vector<QCheckBox*> generalChecks_;
    std::vector<QCheckBox*> otherChecks_;
    QSpinBox* edtAutoLock_;
    QLabel* lblDropOpenType_;
    QComboBox* cbbDropOpenType_;
    QLabel* lblWithdrawType_;
    QComboBox* cbbWithdrawType_;
    QListWidget* lstEntrustOrder_;
    std::array<QRadioButton*, 2> entrustStyles_;
    QCheckBox* chkUseSound_;
    std::array<QLineEdit*, 4> soundFiles_;
    std::array<QLineEdit*, 4> soundTimes_;
    QCheckBox* chkDisConnectTip_;
    QLineEdit* edtTrade1_;
    QLineEdit* edtTrade2_;
    QLineEdit* edtHQ1_;
    QLineEdit* edtHQ2_;
    QCheckBox* ckbUseQuoSound_;
    QLineEdit* edtOpen_;
    QLineEdit* edtClose_;
    std::array<QLineEdit*, 4> openTimes_;
    std::array<QLineEdit*, 4> closeTimes_;
    QComboBox* cbbProfitLoseColor_;
    QLabel* pnlDemoStatus_;
    QComboBox* cbbFundHold_;
    QWidget* tsStop_;
    QWidget* pnlStopConfig_;
};

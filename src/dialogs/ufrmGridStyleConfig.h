#pragma once
// The grid style editor ("外观自定义") for one grid: which columns it shows, the fonts and
// colours of header and body, for the two order grids the colours of the 17 order states,
// for the price grids grid lines and change highlighting. OK writes the grid's style file;
// the opener then applies the file to the grid again, writes the state colours and the two
// price-grid switches to the preferences and applies them.

#include "foundation/ui/ufrmBaseForm.h"

#include <QColor>
#include <QFont>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TGridModel;

class TfrmGridStyleConfig : public TfrmBaseForm {
    Q_OBJECT
public:
    static constexpr int kStatusCount = 17;
    using StatusColors = std::array<QColor, kStatusCount>;

    // stylePath: the grid's style file (style/<name>.ini in the account's folder).
    explicit TfrmGridStyleConfig(QString stylePath, QWidget* parent = nullptr);

    // The columns the list offers; english: the English interface leaves out the columns it
    // does not show.
    void SetStyledGrid(TGridModel& grid, bool english);
    void SetDemoStyle(const QFont& headerFont, const QColor& headerFontColor, const QColor& headerBackground,
                      const QFont& bodyFont, const QColor& bodyFontColor, const QColor& bodyBackground);
    // The main window's current values, copied before showing.
    void SetStatusColors(const StatusColors& colors) { statusColors_ = colors; }
    void SetPriceSwitches(bool useQuotationNet, bool useHQFlash);
    void SetOnTop(bool onTop) { onTop_ = onTop; }

    // What OK chose, for the opener.
    const StatusColors& ChosenStatusColors() const { return statusColors_; }
    bool UseQuotationNet() const;
    bool UseHQFlash() const;
    bool IsOrderGrid() const;
    bool IsPriceGrid() const;

    // The dictionary texts of the order states, in the order of the colours.
    static QString StatusText(int index);

    // The style file's fonts, colours and column widths from the dialog's choices.
    bool SaveGridStyle();

    // OK's work: the style file, then close with OK.
    void btnOKClick();
    void chklstFiledSelectClick();
    void CbbEntrustStatusColorChange();
    void pnlDemoStatusClick();
    void btnHeaderFontClick();
    void btnFontClick();
    void btn1Click();
    void btn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void paintSamples();
    void showStatusSample();
    bool chooseFont(QFont& font, QColor& color);
    bool chooseColor(QColor& color);

    QString stylePath_;
    TGridModel* grid_ = nullptr;
    bool onTop_ = false;
    bool shown_ = false;
    StatusColors statusColors_{};
    QFont headerFont_, bodyFont_;
    QColor headerFontColor_ = Qt::black, headerBackground_{0xF0, 0xF0, 0xF0};
    QColor bodyFontColor_ = Qt::black, bodyBackground_ = Qt::white;

    QListWidget* chklstFiledSelect_;
    QGroupBox* grpFont_;
    QLabel* pnlDemoHeader_;
    QLabel* pnlDemo_;
    QPushButton* btnHeaderFont_;
    QPushButton* btnFont_;
    QPushButton* btn1_;
    QPushButton* btn2_;
    QComboBox* CbbEntrustStatusColor_;
    QLabel* pnlDemoStatus_;
    QCheckBox* chkUseHQGrid_;
    QCheckBox* chkUseHQFlash_;
    QLabel* lblHint_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};

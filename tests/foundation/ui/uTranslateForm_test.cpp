/*
 * Checks that a form's texts, pictures and fonts follow the chosen language, that the key table
 * covers the forms, and that the language menu switches and restarts. A TranslationFolder sets the
 * language and load() brings in its library; SampleKeyTable then adds the sample form's keys, and
 * SampleForm supplies the controls to translate. These objects are global in effect, so each test
 * builds its own and lets them go out of scope at the end.
 */
#include "fixtures/translation/SampleFormKeys.h"
#include "foundation/TranslationFixture.h"
#include "foundation/ui/PromptService.h"
#include "foundation/ui/uTranslateForm.h"
#include "foundation/ui/ufrmWaitting.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The client's key table followed by the sample form's rows, numbered as the fixture does.
class SampleKeyTable {
public:
    // The sample rows go after the real ones, so the real keys keep their numbers and the library
    // texts still match them.
    SampleKeyTable() {
        const auto real = TransKeyTable();
        rows_.assign(real.begin(), real.end());
        rows_.insert(rows_.end(), std::begin(kSampleFormRows), std::end(kSampleFormRows));
        SetTransKeyTableForTests(rows_);
    }
    // The empty table ends the override. Being in the destructor, this also runs when a failed
    // ASSERT leaves the test early; otherwise the next instance would read a table that already
    // holds the sample rows and append them again.
    ~SampleKeyTable() { SetTransKeyTableForTests({}); }

private:
    std::vector<TransKeyRow> rows_;
};

// Its size of 4 x 4 differs from the 12 x 6 of the translated picture, so a replacement shows in
// the size as well.
QPixmap samplePixmap() {
    QPixmap p(4, 4);
    p.fill(Qt::red);
    return p;
}

// One component of every class the translation knows, in a QWidget form "frmSample".
struct SampleForm {
    // Owns the whole tree. The raw pointers below refer to its descendants, so they are valid only
    // while this form lives.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QPlainTextEdit* memo;
    QTabWidget* tabs;
    QMenu* menu;
    QAction* buy;
    QToolBar* bar;
    QTableWidget* grid;
    QComboBox* combo;
    QGroupBox* group;
    QLabel* label;
    QPushButton* ok;
    QToolButton* refresh;
    QRadioButton* radio;
    QCheckBox* check;
    QLineEdit* price;
    QLabel* priceLabel;
    QLabel* logo;
    QGroupBox* side;

    SampleForm() {
        QWidget* f = form.get();
        f->setObjectName("frmSample");
        f->setWindowTitle("样例");
        auto* layout = new QVBoxLayout(f);
        // Sets the object name and returns the pointer with its own type, so a control can be
        // created, named and stored in one expression. The name becomes the middle part of the
        // translation key, as in frmSample.rgSide.items[1].
        auto named = [](auto* w, const char* name) {
            w->setObjectName(name);
            return w;
        };
        memo = named(new QPlainTextEdit("第一行\n第二行\n第三行", f), "mmoNotes");
        tabs = named(new QTabWidget(f), "pcMain");
        tabs->addTab(named(new QWidget, "tsQuote"), "行情");
        auto* menuBar = new QMenuBar(f);
        menu = named(menuBar->addMenu("交易"), "mnuTrade");
        buy = named(menu->addAction("买入"), "miBuy");
        bar = named(new QToolBar(f), "tbMain");
        bar->addAction("委托");
        bar->addAction("撤单");
        grid = named(new QTableWidget(1, 2, f), "gridOrders");
        grid->setHorizontalHeaderLabels({"合约", "价格"});
        combo = named(new QComboBox(f), "cbbKind");
        combo->addItems({"限价", "市价"});
        // The second entry is selected so that the test can see whether translating the items
        // keeps the selection; clearing and refilling the list would lose it.
        combo->setCurrentIndex(1);
        combo->setToolTip("选择类型");
        group = named(new QGroupBox("委托", f), "gbOrder");
        label = named(new QLabel("合约", f), "lblCode");
        ok = named(new QPushButton("确定", f), "btnOk");
        refresh = named(new QToolButton(f), "sbRefresh");
        refresh->setText("刷新");
        radio = named(new QRadioButton("买", f), "rbBuy");
        check = named(new QCheckBox("确认", f), "chkConfirm");
        check->setToolTip("下单前确认");
        price = named(new QLineEdit(f), "edtPrice");
        // This label has no object name on purpose. It is reached through its buddy, so its key is
        // built from the edit's name: edtPrice.EditLabel.Caption.
        priceLabel = new QLabel("价格", f);
        priceLabel->setBuddy(price);
        logo = named(new QLabel(f), "imgLogo");
        logo->setPixmap(samplePixmap());
        side = named(new QGroupBox("方向", f), "rgSide");
        auto* sideLayout = new QVBoxLayout(side);
        // The buttons in the group have no names either; their place in the group is their key, so
        // 卖出 is items[1].
        sideLayout->addWidget(new QRadioButton("买入", side));
        sideLayout->addWidget(new QRadioButton("卖出", side));
        for (QWidget* w :
             std::initializer_list<QWidget*>{memo, tabs, bar, grid, combo, group, label, ok, refresh, radio,
                                             check, priceLabel, price, logo, side})
            layout->addWidget(w);
    }
};

QStringList radioTexts(QGroupBox* box) {
    QStringList texts;
    // Direct children are found in the order they were created, which is the order of the items[]
    // indexes.
    for (auto* r : box->findChildren<QRadioButton*>())
        texts << r->text();
    return texts;
}

TEST(TranslateForm, ChineseLeavesTheFormAsBuilt) {
    TranslationFolder folder(kChineseLType);
    folder.load();
    SampleKeyTable keys;
    SampleForm s;
    TranslateForm(s.form.get(), "SQuillmark");
    EXPECT_EQ(s.form->windowTitle(), "样例");
    EXPECT_EQ(s.memo->toPlainText(), "第一行\n第二行\n第三行");
    EXPECT_EQ(s.combo->itemText(0), "限价");
    EXPECT_EQ(s.priceLabel->text(), "价格");
}

TEST(TranslateForm, EveryClassInItsOrderWithTheEnglishLibrary) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    SampleKeyTable keys;
    SampleForm s;
    // The cache key identifies the pixmap's content, so a different value after the call proves
    // that the picture was replaced.
    const qint64 pictureBefore = s.logo->pixmap().cacheKey();
    TranslateForm(s.form.get(), "SQuillmark");

    EXPECT_EQ(s.form->windowTitle(), "Sample");
    // The second line has no translation: it stays, and the order of the three is kept.
    EXPECT_EQ(s.memo->toPlainText(), "First line\n第二行\nThird line");
    EXPECT_EQ(s.tabs->tabText(0), "Quotes");
    EXPECT_EQ(s.menu->title(), "Trade");
    EXPECT_EQ(s.buy->text(), "Buy");
    // Toolbar actions have no names here and are matched by position.
    EXPECT_EQ(s.bar->actions()[0]->text(), "Order");
    EXPECT_EQ(s.bar->actions()[1]->text(), "Cancel");
    EXPECT_EQ(s.grid->horizontalHeaderItem(0)->text(), "Contract");
    EXPECT_EQ(s.grid->horizontalHeaderItem(1)->text(), "Price");
    EXPECT_EQ(s.combo->toolTip(), "Choose kind");
    EXPECT_EQ(s.combo->itemText(0), "Limit");
    // Checked together with the index below: both texts change, but the user's choice of the
    // second entry stays.
    EXPECT_EQ(s.combo->itemText(1), "Market");
    EXPECT_EQ(s.combo->currentIndex(), 1);
    EXPECT_EQ(s.group->title(), "Order");
    EXPECT_EQ(s.label->text(), "Contract");
    EXPECT_EQ(s.ok->text(), "OK");
    EXPECT_EQ(s.refresh->text(), "Refresh");
    EXPECT_EQ(s.radio->text(), "B");
    EXPECT_EQ(s.check->text(), "Confirm");
    EXPECT_EQ(s.check->toolTip(), "Confirm before sending");
    // ".Caption" comes after ".EditLabel.Caption" and wins.
    EXPECT_EQ(s.priceLabel->text(), "Price");
    EXPECT_NE(s.logo->pixmap().cacheKey(), pictureBefore);
    EXPECT_EQ(s.logo->pixmap().size(), QSize(12, 6));
    EXPECT_EQ(s.side->title(), "Side");
    EXPECT_EQ(radioTexts(s.side), QStringList({"Buy", "Sell"}));
}

TEST(TranslateForm, WaitBannerTranslatesWhenShown) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    TfrmWaitting banner;
    // Taken before show(), because showing the banner is what swaps the picture.
    const QSize chinesePicture = banner.img1()->pixmap().size();
    banner.show();
    EXPECT_EQ(banner.windowTitle(), "Please wait");
    EXPECT_NE(banner.img1()->pixmap().size(), chinesePicture);
    EXPECT_EQ(banner.size(), QSize(341, 25));
}

TEST(TranslateForm, FontsOfLabelsAndCombosOnlyWhileTranslating) {
    SampleForm s;
    {
        // The inner scope ends the Chinese setup before the English one begins, so two languages
        // are never set up at once.
        TranslationFolder folder(kChineseLType);
        folder.load();
        // The result is true even though no font is changed, so it does not tell whether fonts
        // were replaced.
        EXPECT_TRUE(ApplyTranslatedFonts(s.form.get()));
        EXPECT_NE(s.label->font().family(), "MS Sans Serif");
    }
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    EXPECT_TRUE(ApplyTranslatedFonts(s.form.get()));
    EXPECT_EQ(s.label->font().family(), "MS Sans Serif");
    EXPECT_EQ(s.combo->font().family(), "MS Sans Serif");
    // Buttons keep their font; only labels and combo boxes are changed.
    EXPECT_NE(s.ok->font().family(), "MS Sans Serif");
}

// Every form of the program is checked here against the key table; add each new form.
TEST(TranslationKeyTable, HoldsEveryTextOfOurForms) {
    TfrmWaitting banner;
    EXPECT_EQ(MissingTranslationKeys(&banner, "SQuillmark"), QStringList());
    EXPECT_EQ(UnnamedTextControls(&banner), QStringList());
}

TEST(TranslationKeyTable, CheckNamesControlsWithoutObjectName) {
    SampleForm s;
    // The price label and the two radio buttons in the group are not reported although they have
    // no names, because the buddy and the position already give them keys.
    EXPECT_EQ(UnnamedTextControls(s.form.get()), QStringList());
    new QPushButton("无名", s.form.get());
    // A report gives the class and the text, since there is no name by which to find the control.
    EXPECT_EQ(UnnamedTextControls(s.form.get()), QStringList({"QPushButton: 无名"}));
}

TEST(TranslationKeyTable, CheckNamesTheMissingKeys) {
    SampleForm s;
    // Must run before the sample rows are added: the same form lacks its keys here and has them
    // all at the end of the test.
    const QStringList missing = MissingTranslationKeys(s.form.get(), "SQuillmark");
    EXPECT_TRUE(missing.contains("SQuillmark.frmSample.Caption"));
    EXPECT_TRUE(missing.contains("SQuillmark.frmSample.rgSide.items[1]"));
    EXPECT_TRUE(missing.contains("SQuillmark.frmSample.edtPrice.EditLabel.Caption"));
    SampleKeyTable keys;
    EXPECT_EQ(MissingTranslationKeys(s.form.get(), "SQuillmark"), QStringList());
}

TEST(LanguageMenu, ChecksTheCurrentLanguage) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    QMenu menu;
    QAction* chinese = menu.addAction("中文");
    // The action's data holds the language number, which is compared with the current one; the
    // visible text plays no part in the tick.
    chinese->setData(2052);
    QAction* english = menu.addAction("英文");
    english->setData(1033);
    CheckLanguageMenu(&menu);
    EXPECT_FALSE(chinese->isChecked());
    EXPECT_TRUE(english->isChecked());
}

TEST(LanguageMenu, SwitchAsksStoresAndRestarts) {
    TranslationFolder folder(kChineseLType);
    folder.load("Quillmark");
    QAction english("英文");
    english.setData(1033);
    QWidget mainForm;
    mainForm.show();

    struct Started {
        QString program;
        QStringList arguments;
    };
    QList<Started> started;
    // Records the call instead of starting a process, so the test can check the program and its
    // arguments.
    auto restart = [&](const QString& p, const QStringList& a) { started.append({p, a}); };

    {
        ScriptedPromptService prompts;
        prompts.answer(false);
        SwitchLanguage(&mainForm, &english, restart);
        ASSERT_EQ(prompts.prompts().size(), 1);
        EXPECT_EQ(prompts.prompts()[0].text, "是否要切换为 英文 ？");
        EXPECT_EQ(prompts.prompts()[0].caption, "操作提示");
        EXPECT_TRUE(started.isEmpty());
        EXPECT_TRUE(mainForm.isVisible());
        // Refusing must leave everything as it was: the stored language, the window and the
        // running program.
        EXPECT_EQ(IniFile(folder.iniPath()).readInteger("Language", "LType", 0), 2052);
    }
    {
        // A new service with its own answer, so the prompt from the refused attempt does not count
        // here.
        ScriptedPromptService prompts;
        prompts.answer(true);
        SwitchLanguage(&mainForm, &english, restart);
        ASSERT_EQ(started.size(), 1);
        const QString program = folder.dir.filePath("Quillmark");
        EXPECT_EQ(started[0].program, program);
        // The program path is also the first entry of the argument list.
        EXPECT_EQ(started[0].arguments, QStringList({program}));
        EXPECT_FALSE(mainForm.isVisible());
        // The new language has to be in the ini file for the restarted program to find it.
        EXPECT_EQ(IniFile(folder.iniPath()).readInteger("Language", "LType", 0), 1033);
    }
}

TEST(LanguageMenu, QuestionIsTranslatedWithTheLibrary) {
    TranslationFolder folder(kEnglishLType);
    ASSERT_TRUE(folder.load());
    QAction chinese("英文");
    chinese.setData(2052);
    ScriptedPromptService prompts;
    // No main form is passed, and the restart does nothing, as only the wording of the question
    // matters here.
    SwitchLanguage(nullptr, &chinese, [](const QString&, const QStringList&) {});
    ASSERT_EQ(prompts.prompts().size(), 1);
    // The language name comes from the action's text, not from its number: 英文 turns into English
    // although the data says 2052.
    EXPECT_EQ(prompts.prompts()[0].text, "Switch to English ?");
    EXPECT_EQ(prompts.prompts()[0].caption, "Notice");
}

} // namespace

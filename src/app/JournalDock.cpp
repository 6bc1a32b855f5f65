/*
 * Shows the journal entry of the current training in a dock and writes changes back without a save
 * button. fill copies the entry into the widgets and remembers its index; save reads the widgets
 * and changes the entry at that remembered index, not at the one now shown. That is why save must
 * run before fill when the training changes. Leaving a text field or choosing from a list triggers
 * save, while filling_ keeps it from running in the middle of fill.
 */
#include "app/JournalDock.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <string>
#include <vector>

#include "app/ShownTraining.h"
#include "data/Journal.h"

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// "Intervall, Erkältung": the tags as the field shows them and reads them back.
QString tagsText(const std::vector<std::string>& tags) {
    QStringList words;
    for (const std::string& t : tags) words << q(t);
    return words.join(QStringLiteral(", "));
}
// Blanks around a tag and empty pieces are dropped: " Lauf,, Berg " gives "Lauf" and "Berg".
std::vector<std::string> tagsOf(const QString& text) {
    std::vector<std::string> tags;
    for (const QString& t : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty()) tags.push_back(t.trimmed().toStdString());
    return tags;
}
}  // namespace

TJournalDock::TJournalDock(TShownTraining& shown, QWidget* parent)
    : QDockWidget(QStringLiteral("Tagebuch"), parent), shown_(shown) {
    setObjectName(QStringLiteral("JournalDock"));
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(6, 2, 6, 2);
    title_ = new QLineEdit(body);
    title_->setObjectName(QStringLiteral("JournalTitle"));
    title_->setPlaceholderText(QStringLiteral("Titel"));
    sport_ = new QComboBox(body);
    sport_->setObjectName(QStringLiteral("JournalSport"));
    // The empty first item stands for an entry without a sport.
    sport_->addItem(QString());
    for (const std::string& s : JournalSports()) sport_->addItem(q(s));
    rating_ = new QComboBox(body);
    rating_->setObjectName(QStringLiteral("JournalRating"));
    // With the empty item at index 0, the index equals the rating from 1 to 5, and save stores it
    // as it is.
    rating_->addItem(QString());
    for (int r = 1; r <= 5; ++r) rating_->addItem(QString::number(r));
    tags_ = new QLineEdit(body);
    tags_->setObjectName(QStringLiteral("JournalTags"));
    tags_->setPlaceholderText(QStringLiteral("Tags, durch Kommas getrennt"));
    notes_ = new QPlainTextEdit(body);
    notes_->setObjectName(QStringLiteral("JournalNotes"));
    notes_->setPlaceholderText(QStringLiteral("Notiz"));
    notes_->setTabChangesFocus(true);
    // Two lines of notes show, more scroll: the chart below keeps its room on a small screen.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 10);
    grid->addWidget(new QLabel(QStringLiteral("Titel"), body), 0, 0);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sport"), body), 0, 2);
    grid->addWidget(sport_, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Bewertung"), body), 0, 4);
    grid->addWidget(rating_, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Tags"), body), 0, 6);
    grid->addWidget(tags_, 0, 7);
    grid->addWidget(new QLabel(QStringLiteral("Notiz"), body), 1, 0, Qt::AlignTop);
    grid->addWidget(notes_, 1, 1, 1, 7);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(7, 1);
    setWidget(body);

    connect(title_, &QLineEdit::editingFinished, this, &TJournalDock::save);
    connect(tags_, &QLineEdit::editingFinished, this, &TJournalDock::save);
    // activated is raised only when the user chooses, so the setCurrentIndex calls in fill do not
    // lead to a save.
    connect(sport_, &QComboBox::activated, this, &TJournalDock::save);
    connect(rating_, &QComboBox::activated, this, &TJournalDock::save);
    // QPlainTextEdit has no editingFinished signal, so eventFilter watches for its loss of focus
    // instead.
    notes_->installEventFilter(this);

    // What was typed for one training is saved before the next is shown.
    connect(&shown_, &TShownTraining::trainingShown, this, [this] {
        // index_ still names the training the fields were filled from; fill then moves it to the
        // new one. Swapped, the typed text would be lost.
        save();
        fill();
    });
    // No save here: index_ was taken before the load and need not mean the same training
    // afterwards.
    connect(&shown_, &TShownTraining::databaseLoaded, this, &TJournalDock::fill);
    connect(&shown_, &TShownTraining::journalChanged, this, &TJournalDock::fill);
    fill();
}

void TJournalDock::Edit() {
    show();
    raise();
    title_->setFocus(Qt::ShortcutFocusReason);
    title_->selectAll();
}

bool TJournalDock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == notes_ && event->type() == QEvent::FocusOut) save();
    // The event is passed on after saving, so that the notes field still handles its own loss of
    // focus.
    return QDockWidget::eventFilter(watched, event);
}

void TJournalDock::fill() {
    filling_ = true;
    index_ = shown_.Index();
    // A null pointer means there is no entry; the blank one then empties the fields.
    const TJournalEntry* e = shown_.EntryOf(index_);
    const TJournalEntry none;
    const TJournalEntry& entry = e ? *e : none;
    title_->setText(q(entry.title));
    sport_->setCurrentIndex(std::max(0, sport_->findText(q(entry.sport))));
    rating_->setCurrentIndex(entry.rating >= 1 && entry.rating <= 5 ? entry.rating : 0);
    tags_->setText(tagsText(entry.tags));
    // Setting the text resets the cursor and the undo history, so equal notes are left untouched.
    if (notes_->toPlainText() != q(entry.notes)) notes_->setPlainText(q(entry.notes));
    // A negative index means no training is shown; the fields are then disabled, and save returns
    // at once.
    widget()->setEnabled(index_ >= 0);
    filling_ = false;
}

void TJournalDock::save() {
    if (filling_ || index_ < 0) return;
    const std::string title = title_->text().toStdString();
    const std::string sport = sport_->currentText().toStdString();
    const int rating = rating_->currentIndex();
    const std::vector<std::string> tags = tagsOf(tags_->text());
    const std::string notes = notes_->toPlainText().toStdString();
    // The stored entry is the measure of change, since editingFinished also comes when nothing was
    // typed. A missing entry compares as a blank one, so passing through empty fields changes
    // nothing.
    const TJournalEntry* e = shown_.EntryOf(index_);
    const TJournalEntry none;
    const TJournalEntry& before = e ? *e : none;
    if (before.title == title && before.sport == sport && before.rating == rating && before.tags == tags &&
        before.notes == notes)
        return;
    // The index and all values are local copies. Should journalChanged arrive during the change,
    // fill would reset index_ and the widgets, but the lambda would still write what was typed.
    const int64_t index = index_;
    shown_.ChangeEntry(index, [&](TJournalEntry& x) {
        x.title = title;
        x.sport = sport;
        x.rating = rating;
        x.tags = tags;
        x.notes = notes;
    });
}

// The file dialogs, the message box and the export commands.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

#include "app/LabeledEdit.h"
#include "app/ProfileDialog.h"
#include "app/TabStrip.h"
#include "app/TfmForm.h"
#include "app/TfmFormCommon.h"
#include "base/Conversions.h"
#include "data/Database.h"
#include "base/FileIdentity.h"
#include "data/Selection.h"
#include "export/Formats.h"

using namespace form;

namespace {

// The page is saved all the same: the message says where, for opening it by hand.
QString PageNotShownText(const QString& fileName, const QString& why) {
    return QStringLiteral("Die Seite kann nicht im Browser gezeigt werden:\n%1\n\n%2")
        .arg(qs(OneLineText(ss(fileName))), why);
}

void runFileDialog(QWidget* parent, TFileDialogSetup& setup, bool& accepted, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(setup.Filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(setup.DefaultExt);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.OverwritePrompt);
    if (!setup.Directory.isEmpty()) dialog.setDirectory(setup.Directory);
    dialog.selectFile(setup.FileName);
    // A filter of one extension supplies the extension a bare name gets.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &setup](const QString& filter) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)\\)$")).match(filter);
        dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : setup.DefaultExt);
    });
    accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!accepted) return;
    setup.FileName = dialog.selectedFiles().first();
    setup.Directory = dialog.directory().absolutePath();
    setup.SelectedFilter = dialog.selectedNameFilter();
}

}  // namespace

QString QtFileFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (text.contains(QLatin1Char('(') + pattern + QLatin1Char(')'))
                        ? text
                        : text + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

bool TfmForm::LoadDBFile() {
    OpenDialog1.FileName = QStringLiteral("pulsedb.sqlite");
    OpenDialog1.DefaultExt = QStringLiteral("sqlite");
    OpenDialog1.Filter = QtFileFilter(QStringLiteral("Datenbank (*.sqlite)|*.sqlite|Alle Dateien (*.*)|*.*"));
    OpenDialog1.OverwritePrompt = false;
    if (!ExecuteOpenDialog(OpenDialog1)) return false;
    DBFileName = OpenDialog1.FileName;
    return true;
}

void TfmForm::InitSaveDialog(const QString& defaultExt, const QString& filter) {
    SaveDialog1.DefaultExt = defaultExt;
    SaveDialog1.Filter = QtFileFilter(filter);
    const int tab = tabs_->currentIndex();
    const QString tabText = tab >= 0 ? tabs_->tabText(tab) : QString();
    QString name = qs(ProposedFileName(ss(tabText), ss(defaultExt)));
    // The dialog adds the extension itself.
    const QString suffix = QLatin1Char('.') + defaultExt;
    if (name.endsWith(suffix)) name.chop(suffix.size());
    // Without a training "Activity" alone, not "Activity " with a dangling blank.
    SaveDialog1.FileName = name.trimmed();
    SaveDialog1.OverwritePrompt = true;
    SaveDialog1.SelectedFilter = SaveDialog1.Filter.section(QStringLiteral(";;"), 0, 0);
}

// The export's input of the training shown. A file replaced meanwhile is shown
// anew first, and exported as shown then; reloaded gets the notice of the
// reload, for the status bar beside that of the export. False when the
// training could not be shown again.
bool TfmForm::exportInput(const std::function<void(const TExportInput&, const QString& reloaded)>& use) {
    // The tables shown after a failed load belong to the file loaded before.
    if (!session_.IsOpen()) throw std::runtime_error("Keine Datenbank geladen: " + OneLineText(dbPath()));
    const QString statusBefore = SimpleText();
    if (!showTraining(shownIndex_, false)) return false;
    const QString reloaded = SimpleText() != statusBefore ? SimpleText() + QStringLiteral("   ") : QString();
    if (!shown_.puls) throw std::runtime_error("Es wird kein Training gezeigt");
    const std::optional<int32_t> distance = AmountOf(true), calories = AmountOf(false);
    const int tab = tabs_->currentIndex();
    const TExportInput in{.puls = MDS2,
                          .gps = MDS3,
                          .zone = DMS.Dates.zone,
                          .withGps = withGpsBox_->isChecked(),
                          .lapDistance = distance.value_or(0),
                          .lapCalories = calories.value_or(0),
                          .trainingStart = tab >= 0 ? ss(tabs_->tabText(tab)) : std::string(),
                          .startTime = TrainingStartTime(MDS1)};
    use(in, reloaded);
    return true;
}

// The dialog offers the filters of the formats the button offers, in table order,
// the first one first; the chosen filter or the name's extension picks another.
// The file never replaces the open database.
bool TfmForm::SaveExport(bool (*offers)(const TExportFormat&)) {
    bool saved = false;
    const bool shown = exportInput([&](const TExportInput& in, const QString& reloaded) {
        std::vector<const TExportFormat*> formats;
        QString filter;
        for (const TExportFormat& f : ExportFormats()) {
            if (!offers(f)) continue;
            formats.push_back(&f);
            filter += QString::fromUtf8(f.filter) + QLatin1Char('|');
        }
        // The lap's figures are the user's: what is no amount is refused before a file is asked for.
        const bool distanceOk = AmountOf(true).has_value();
        if (formats.front()->samples && (!distanceOk || !AmountOf(false)))
            throw std::runtime_error(ss(AmountProblem(!distanceOk)));
        InitSaveDialog(QString::fromLatin1(formats.front()->extension),
                       filter + QStringLiteral("Alle Dateien (*.*)|*.*"));
        if (!ExecuteSaveDialog(SaveDialog1)) return;
        const TExportFormat* format = formats.front();
        for (size_t i = 1; i < formats.size(); ++i) {
            const QString text = QString::fromUtf8(formats[i]->filter).section(QLatin1Char('|'), 0, 0);
            const QString suffix = QLatin1Char('.') + QString::fromLatin1(formats[i]->extension);
            if (SaveDialog1.SelectedFilter == text || SaveDialog1.FileName.endsWith(suffix, Qt::CaseInsensitive))
                format = formats[i];
        }
        ExportFile(*format, in, QFile::encodeName(SaveDialog1.FileName).toStdString(), dbPath());
        SetSimpleText(reloaded + QStringLiteral("Gespeichert: ") + SaveDialog1.FileName);
        saved = true;
    });
    return shown && saved;
}

// Each button offers the formats of what it stands for: the samples with the
// lap's figures, the track, the map page.
void TfmForm::BTN_TCXClick() {
    SaveExport([](const TExportFormat& f) { return f.samples; });
}

void TfmForm::BTN_GPXClick() {
    SaveExport([](const TExportFormat& f) { return !f.samples && !f.map; });
}

// The map page goes to the browser at once, from a folder of the program's own
// that goes when the program ends; "Speichern unter …" keeps it for good.
void TfmForm::BTN_OSMClick() {
    QString file;
    exportInput([&](const TExportInput& in, const QString& reloaded) {
        if (!mapPages_)
            mapPages_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvela-karte-XXXXXX"));
        if (!mapPages_->isValid())
            throw std::runtime_error("Kein Ordner für die Seite: " + ss(mapPages_->errorString()));
        const int tab = tabs_->currentIndex();
        const TExportFormat* html = FindExportFormat("html");
        file = mapPages_->filePath(qs(html->DefaultName(tab >= 0 ? ss(tabs_->tabText(tab)) : std::string())));
        ExportFile(*html, in, QFile::encodeName(file).toStdString(), dbPath());
        SetSimpleText(reloaded + QStringLiteral("Karte: ") + file);
    });
    if (file.isEmpty()) return;
    const QString why = OpenPage(file);
    if (!why.isEmpty()) throw std::runtime_error(ss(PageNotShownText(file, why)));
}

// "Speichern unter …" of the map: the page where the user says, not shown.
void TfmForm::saveMapPage() {
    SaveExport([](const TExportFormat& f) { return f.map; });
}

// --- What the desktop does -----------------------------------------------------------

bool TfmForm::ExecuteOpenDialog(TFileDialogSetup& setup) {
    bool accepted = false;
    runFileDialog(this, setup, accepted, QFileDialog::AcceptOpen);
    return accepted;
}

bool TfmForm::ExecuteSaveDialog(TFileDialogSetup& setup) {
    bool accepted = false;
    runFileDialog(this, setup, accepted, QFileDialog::AcceptSave);
    return accepted;
}

bool TfmForm::ExecuteProfileDialog(TfoEllSet& dialog) { return dialog.exec() == QDialog::Accepted; }

void TfmForm::ShowMessage(const QString& text, bool error) {
    // Messages quote paths and database text, which is never markup.
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, kCaption, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString TfmForm::OpenPage(const QString& fileName) {
    PageOpener1.Failed = [this](const QString& file, const QString& why) {
        ShowMessage(PageNotShownText(file, why), true);
    };
    return PageOpener1.Open(fileName);
}

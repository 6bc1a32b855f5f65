/*
 * Runs the journal command and holds the journal helpers that the show and summary commands share.
 * The command takes one of three paths: it writes the whole journal as JSON, merges a JSON file
 * into it, or prints one training's entry, changed first if an option asks for it. Entries are
 * found by JournalKey of a training's start, both here and in EntriesOf, so the commands agree on
 * which entry belongs to which training. The loader for the other commands turns a journal error
 * into a message and no entries, while the journal command lets the error through.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>

#include "base/Conversions.h"
#include "base/ErrorTexts.h"
#include "cli/Cli.h"
#include "export/ExportFiles.h"

// Shared by the commands that read the journal, so the option has one name and one help text. The
// name must stay the one JournalOf looks up.
TCliOption JournalOption() {
    return {"journal", "FILE",
            "the training journal to use (default: journal.sqlite in the user's data folder, "
            "$XDG_DATA_HOME/CorvelaReader or ~/.local/share/CorvelaReader)"};
}

// An empty name is refused rather than taken as the default, so a script's unset variable does not
// end up at the user's own journal. value_or evaluates its argument first, so the default path is
// worked out even when a file is named.
TJournal JournalOf(const Args& args, const std::string& db) {
    const std::optional<std::string> named = args.value("journal");
    if (named && named->empty()) throw UsageError("--journal braucht einen Dateinamen");
    return TJournal(named.value_or(DefaultJournalPath()), db);
}

// For commands that only add the journal to their output: an EJournalError becomes one line on err
// and an empty map, and the figures are still printed.
TJournalEntries LoadJournal(const Args& args, const std::string& db, std::ostream& err) {
    try {
        return JournalOf(args, db).Load();
    } catch (const EJournalError& e) {
        err << OneLineText(e.what()) << "\n";
        return {};
    }
}

// The result runs parallel to db.spans, with nullptr where a training has no entry. The pointers
// lead into entries, which must outlive the result and stay unchanged while it is used.
std::vector<const TJournalEntry*> EntriesOf(const Session& db, const TJournalEntries& entries) {
    std::vector<const TJournalEntry*> of;
    of.reserve(db.spans.size());
    for (const TTimeSpan& span : db.spans) {
        const auto it = entries.find(JournalKey(span.from));
        of.push_back(it == entries.end() ? nullptr : &it->second);
    }
    return of;
}

// Free text goes through OneLineText so that a note with line breaks still fills one line. A
// rating of 0 means none and leaves the text after "Bewertung: " empty.
std::string JournalLines(const TJournalEntry& e) {
    std::string tags;
    for (const std::string& t : e.tags) tags += (tags.empty() ? "" : ", ") + t;
    return "Titel: " + OneLineText(e.title) + "\nSport: " + e.sport + "\nTags: " + OneLineText(tags) +
           "\nNotiz: " + OneLineText(e.notes) + "\nBewertung: " + (e.rating > 0 ? std::to_string(e.rating) : "") + "\n";
}

namespace {
// A training's start as its tab shows it, for the lines about an entry.
std::string StartText(int64_t startMs, const TDateSettings& dates) {
    return DateTimeToStr(UTCToLocalTime(UnixMsToUTC(startMs), dates.zone));
}

// The file to import; a FIFO or - (standard input) is read as well.
std::string readImport(const std::string& file) {
    const char* lead = "Die Datei kann nicht gelesen werden: ";
    if (file == "-") {
        std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        return text;
    }
    struct stat st {};
    // stat comes before the open because it leaves a reason in errno for the message. It also lets
    // a directory be refused by name, while a FIFO passes on to the read.
    if (::stat(file.c_str(), &st) != 0) throw EJournalError(lead + ErrnoText(errno) + " (" + OneLineText(file) + ")");
    if (S_ISDIR(st.st_mode)) throw EJournalError(lead + std::string("Keine Datei: ") + OneLineText(file));
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read from the stream's buffer and set no stream state, so this test sees the
    // failbit of a failed open, e.g. of a file without read permission.
    if (!in.good() && !in.eof()) throw EJournalError(lead + OneLineText(file));
    return text;
}

// Asks whether an option is present, not what it holds: --rating 0 clears a rating and so counts
// as a change.
bool changes(const Args& args) {
    for (const char* name : {"sport", "title", "notes", "tag", "untag", "rating"})
        if (args.has(name)) return true;
    return false;
}

// Loads without LoadJournal's catch, so a journal that fails to load ends the command instead of
// being exported as an empty one. The JSON is complete before the first byte is written.
int exportJournal(const Args& args, const std::string& db, const std::string& file, std::ostream& out) {
    const TJournalEntries entries = JournalOf(args, db).Load();
    const std::string json = JournalToJson(entries);
    // Standard output gets the JSON alone; the count line below would spoil it for a reader.
    if (file == "-") {
        out << json;
        return 0;
    }
    WriteText(file, json, db);
    out << entries.size() << (entries.size() == 1 ? " Eintrag" : " Einträge") << " geschrieben: " << OneLineText(file)
        << "\n";
    return 0;
}

}  // namespace

// Checks the options before it opens the database, so a usage error costs no read. Export and
// import return early, and what follows them deals with a single training.
static int CmdJournal(const Args& args, std::ostream& out, std::ostream&, const TDateSettings& dates) {
    const std::string db = args.argCount() > 0 ? args.arg(0) : std::string();
    const bool exporting = args.has("export"), importing = args.has("import");
    if (exporting && importing) throw UsageError("--export und --import schließen einander aus");
    if (exporting || importing) {
        // Both options move every entry, so an option that picks or edits one training has no
        // meaning beside them.
        if (args.has("training") || changes(args))
            throw UsageError("--export und --import bewegen das ganze Tagebuch: nicht mit --training oder einer Änderung");
        if (exporting) return exportJournal(args, db, *args.value("export"), out);
        // The import is read and parsed in full before the merge starts.
        const TJournalEntries entries = JournalFromJson(readImport(*args.value("import")));
        size_t conflicts = 0;
        const size_t taken =
            JournalOf(args, db).Merge(entries, [&](const TJournalEntry& mine, const TJournalEntry&, bool keptTheirs) {
                ++conflicts;
                out << "Konflikt bei " << StartText(mine.start, dates) << ": "
                    << (keptTheirs ? "der neuere Eintrag der Datei ersetzt den hiesigen"
                                   : "der neuere hiesige Eintrag bleibt")
                    << "\n";
            });
        out << taken << (taken == 1 ? " Eintrag" : " Einträge") << " übernommen, " << conflicts
            << (conflicts == 1 ? " Konflikt" : " Konflikte") << "\n";
        return 0;
    }
    if (db.empty()) throw UsageError("journal braucht DB, --export DATEI oder --import DATEI");

    const int64_t number = args.whole("training", 1, INT64_MAX).value_or(1);
    std::optional<std::string> sport = args.value("sport");
    // An empty sport skips the lookup and later clears the field.
    if (sport && !sport->empty()) {
        const std::vector<std::string>& sports = JournalSports();
        const auto it = std::find_if(sports.begin(), sports.end(), [&](const std::string& s) {
            // The sizes are compared first because std::equal reads as many characters from the
            // option as s has. The casts are needed since tolower is undefined for negative char
            // values.
            return s.size() == sport->size() && std::equal(s.begin(), s.end(), sport->begin(), [](char a, char b) {
                       return std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b));
                   });
        });
        if (it == sports.end()) {
            std::string names;
            for (const std::string& s : sports) names += (names.empty() ? "" : ", ") + s;
            throw UsageError("--sport nimmt " + names + " oder \"\", nicht \"" + *sport + "\"");
        }
        // Takes the list's own spelling, so laufen is stored as Laufen; the summary by sport
        // compares the names exactly.
        sport = *it;
    }
    // Stays optional so that 0, which clears the rating, differs from no option at all.
    const std::optional<int64_t> rating = args.whole("rating", 0, 5);

    Session session(dates);
    // Both switches are set before Open: one training is wanted, not a pass over every row.
    session.index.TallyInPass(false);
    session.index.Use(false);
    session.Open(db);
    const int64_t index = IndexOfTraining(session, number);
    // Must stand before the index is used, since an empty spans has no element to read.
    if (session.spans.empty()) throw std::runtime_error("Die Datenbank hat keine Trainings");
    // The entry hangs on the start, not on the number, so it stays with its training when the
    // numbering shifts.
    const int64_t start = JournalKey(session.spans[static_cast<size_t>(index)].from);
    TJournal journal = JournalOf(args, db);

    TJournalEntry entry;
    if (changes(args)) {
        // Touches only the fields whose options were given; the others keep what the entry held.
        entry = journal.Change(start, [&](TJournalEntry& e) {
            if (sport) e.sport = *sport;
            if (const auto t = args.value("title")) e.title = *t;
            if (const auto n = args.value("notes")) e.notes = *n;
            // Tags are added before others are removed, so a tag in its normal form given to both
            // --tag and --untag ends up gone.
            for (const std::string& tag : args.values("tag")) e.tags.push_back(tag);
            for (const std::string& tag : args.values("untag")) {
                const std::string gone = NormalTag(tag);
                e.tags.erase(std::remove(e.tags.begin(), e.tags.end(), gone), e.tags.end());
            }
            // The option was limited to 0 to 5 above, so the cast to int loses nothing.
            if (rating) e.rating = static_cast<int>(*rating);
        });
    } else {
        // A training without an entry prints the same five lines, from a default entry.
        entry = journal.Find(start).value_or(TJournalEntry{});
    }
    out << "Training: " << session.tabTexts[static_cast<size_t>(index)] << "\n" << JournalLines(entry);
    return 0;
}

// Built on the first call and kept until the program ends, so the reference stays valid. The
// option names must match the strings that CmdJournal and its helpers look up.
const TCliCommand& JournalCommand() {
    static const TCliCommand command{
        "journal",
        {"DB"},
        "Prints or changes a training's journal entry, or moves the journal as JSON.",
        {
            TrainingOption(),
            {"sport", "S",
             "the sport: Laufen, Radfahren, Gehen, Wandern, Schwimmen, Skilanglauf, Krafttraining, Sonstiges, "
             "\"\" for none"},
            {"title", "T", "the title, \"\" for none"},
            {"notes", "T", "the notes, \"\" for none"},
            {"tag", "X", "adds a tag; may be given more than once"},
            {"untag", "X", "removes a tag; may be given more than once"},
            {"rating", "R", "how it felt, 1 to 5, 0 for none"},
            {"export", "FILE", "writes the whole journal as JSON, - for standard output; no DB needed"},
            {"import", "FILE",
             "merges a JSON file written by --export by the trainings' starts; a conflict keeps the newer entry "
             "and says so"},
            JournalOption(),
        },
        CmdJournal,
        true};
    return command;
}

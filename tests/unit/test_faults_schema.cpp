// A file whose schema puts an endless view in the place of a table: the tool
// refuses it with an error instead of reading rows without end.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "FixtureDb.h"

TEST(FaultsSchema, AViewInPlaceOfATableIsRefused) {
    TempDir dir;
    const std::string path = dir.file("pulsedb.sqlite");
    // Ten rows here, so that reading views again fails fast instead of hanging.
    const std::string endless =
        "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < 9) SELECT 1432454400000 AS "
        "timestamp, ";
    const struct {
        const char* table;
        std::string view;
    } cases[] = {
        {"fbData", endless + "80 AS correctedHr, 0 AS rawHr, 0 AS quality FROM c"},
        {"gpstrack", endless + "13.4 AS longnitude, 52.5 AS latitude, 0 AS altitude, 0 AS groundspeed, "
                               "0 AS distance, 0 AS direction, 0 AS accuracy FROM c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        MakeDb(path, std::string(kCompanionSchema) + InsertTraining(1432454400000, 600) + "DROP TABLE " + c.table +
                         "; CREATE VIEW " + c.table + " AS " + c.view + ";");
        const CliRun r = RunCorvela({"show", path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("Fehler: ", 0), 0u) << r.err;
    }
}

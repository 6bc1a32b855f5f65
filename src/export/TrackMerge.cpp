#include "export/TrackMerge.h"

#include "export/ExportText.h"

TTrackMerge::TTrackMerge(TMemDataSet& pulsTable, TMemDataSet& gpsTable, bool withGps)
    : puls_(pulsTable),
      gps_(gpsTable),
      merging_(withGps && gpsTable.Active() && gpsTable.RecordCount() > 0),
      fDatum_(RequireField(pulsTable, "datum")),
      fPuls_(RequireField(pulsTable, "puls")) {
    if (merging_) {
        gDatum_ = RequireField(gps_, "datum");
        gLat_ = RequireField(gps_, "latitude");
        gLon_ = RequireField(gps_, "longitude");
        gAlt_ = RequireField(gps_, "altitude");
        gDist_ = RequireField(gps_, "distance");
        gSpeed_ = RequireField(gps_, "groundspeed");
    }
    if (merging_) gps_.First();
    puls_.First();
}

bool TTrackMerge::Next(TMergedSample& s) {
    if (puls_.Eof()) return false;
    const double t = puls_.AsFloat(fDatum_);
    s.datum = t;
    s.recNo = puls_.RecNo();
    s.puls = puls_.AsInteger(fPuls_);

    // The first GPS point later than the sample; the cursor rests on the one at or before it.
    bool havePoint = false;
    bool beforePoint = false;
    while (merging_) {
        const double g = gps_.AsFloat(gDatum_);
        bool hasNext = false;
        if (!gps_.Eof()) {
            gps_.Next();
            n_ = gps_.AsFloat(gDatum_);
            hasNext = true;
        }
        if (g > t) {
            beforePoint = true;
            break;
        }
        if (n_ > t || !hasNext) {
            havePoint = true;
            break;
        }
    }

    s.hasPoint = havePoint;
    if (havePoint) {
        s.pointDatum = gps_.AsFloat(gDatum_);
        s.latitude = gps_.AsFloat(gLat_);
        s.longitude = gps_.AsFloat(gLon_);
        s.altitude = gps_.AsFloat(gAlt_);
        s.distance = gps_.AsFloat(gDist_);
        s.speed = gps_.AsFloat(gSpeed_);
    } else {
        s.pointDatum = s.latitude = s.longitude = s.altitude = s.distance = s.speed = 0;
    }

    if (merging_) {
        // Only a table of one point can reach its end before the samples reach
        // it; stepping back keeps that point for the first sample at or after it.
        if (!gps_.Eof() || beforePoint)
            gps_.Prior();
        else
            merging_ = false;
    }
    puls_.Next();
    return true;
}

-- Two trainings whose TCX files the TCX schema cannot accept: one with a heart
-- rate of 0, one with 70000 kcal (Lap/Calories is an unsignedShort); and two
-- whose files it must accept: one without heart-rate samples, one with heart
-- rates stored as NULL or text and points off the globe or on 180 degrees east.
CREATE TABLE config (confName TEXT, confVal TEXT);
CREATE TABLE trainingevent (timestamp INTEGER, eventType INTEGER, trainingTime INTEGER,
  caloriesBurned REAL, maxHR REAL, avgHR REAL, trainingIntensity REAL, trainingEffect REAL,
  recoveryAfterSports REAL, avgSpeed REAL, maxSpeed REAL, distance REAL, trainingLoadPeak INTEGER,
  eventClass INTEGER);
CREATE TABLE fbData (timestamp INTEGER, correctedHr INTEGER, rawHr INTEGER, quality INTEGER);
CREATE TABLE gpstrack (timestamp INTEGER, longnitude REAL, latitude REAL, altitude REAL,
  groundspeed REAL, distance REAL, direction REAL, accuracy REAL);
-- 2015-05-24 08:00, 10:00, 12:00 and 14:00 UTC, ten minutes each.
INSERT INTO trainingevent VALUES (1432454400000, 1, 600, 120.0, 0, 0, 1.5, 2.0, 0, 0, 0, 1500.0, 0, 0);
INSERT INTO trainingevent VALUES (1432461600000, 1, 600, 130.0, 0, 0, 1.5, 2.0, 0, 0, 0, 1600.0, 0, 0);
INSERT INTO trainingevent VALUES (1432468800000, 1, 600, 70000.0, 0, 0, 1.5, 2.0, 0, 0, 0, 1700.0, 0, 0);
INSERT INTO trainingevent VALUES (1432476000000, 1, 600, 140.0, 0, 0, 1.5, 2.0, 0, 0, 0, 1800.0, 0, 0);
INSERT INTO fbData VALUES (1432461600000, 90, 90, 1), (1432461601000, 0, 0, 1), (1432461602000, 92, 92, 1);
INSERT INTO fbData VALUES (1432468800000, 100, 100, 1), (1432468801000, 101, 101, 1);
INSERT INTO fbData VALUES (1432476000000, 90, 90, 1), (1432476001000, NULL, 0, 1), (1432476002000, 'x', 0, 1),
  (1432476003000, 95, 95, 1);
-- Each sample takes the point of the next second: 91 degrees north, 181 east,
-- a latitude of 1e308 and 180 degrees east, which the schemas know as 180 west.
INSERT INTO gpstrack VALUES (1432476000000, 13.4, 52.5, 40, 2, 0, 0, 5), (1432476001000, 13.4, 91, 41, 2, 1, 0, 5),
  (1432476002000, 181, 52.5, 42, 2, 2, 0, 5), (1432476003000, 13.4, 1e308, 43, 2, 3, 0, 5),
  (1432476004000, 180, 45, 44, 2, 4, 0, 5);

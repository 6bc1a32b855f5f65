-- Three trainings whose TCX files the TCX schema cannot accept: one without
-- heart-rate samples (empty Track), one with a heart rate of 0, one with
-- 70000 kcal (Lap/Calories is an unsignedShort).
CREATE TABLE config (confName TEXT, confVal TEXT);
CREATE TABLE trainingevent (timestamp INTEGER, eventType INTEGER, trainingTime INTEGER,
  caloriesBurned REAL, maxHR REAL, avgHR REAL, trainingIntensity REAL, trainingEffect REAL,
  recoveryAfterSports REAL, avgSpeed REAL, maxSpeed REAL, distance REAL, trainingLoadPeak INTEGER,
  eventClass INTEGER);
CREATE TABLE fbData (timestamp INTEGER, correctedHr INTEGER, rawHr INTEGER, quality INTEGER);
CREATE TABLE gpstrack (timestamp INTEGER, longnitude REAL, latitude REAL, altitude REAL,
  groundspeed REAL, distance REAL, direction REAL, accuracy REAL);
-- 2015-05-24 08:00, 10:00 and 12:00 UTC, ten minutes each.
INSERT INTO trainingevent VALUES (1432454400000, 1, 600, 120.0, 0, 0, 1.5, 2.0, 0, 0, 0, 1500.0, 0, 0);
INSERT INTO trainingevent VALUES (1432461600000, 1, 600, 130.0, 0, 0, 1.5, 2.0, 0, 0, 0, 1600.0, 0, 0);
INSERT INTO trainingevent VALUES (1432468800000, 1, 600, 70000.0, 0, 0, 1.5, 2.0, 0, 0, 0, 1700.0, 0, 0);
INSERT INTO fbData VALUES (1432461600000, 90, 90, 1), (1432461601000, 0, 0, 1), (1432461602000, 92, 92, 1);
INSERT INTO fbData VALUES (1432468800000, 100, 100, 1), (1432468801000, 101, 101, 1);

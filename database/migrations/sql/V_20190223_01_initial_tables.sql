-- Riders, rides, activities with their metrics and metadata, and upload states.
CREATE TABLE rider (
    id INTEGER PRIMARY KEY,
    vmra_id INTEGER NULL UNIQUE,
    name TEXT NOT NULL UNIQUE
);

CREATE TABLE ride (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    vmra_id INTEGER NULL UNIQUE,
    local_ride TINYINT NOT NULL,
    name TEXT NOT NULL
);

CREATE TABLE activity (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    vmra_id INTEGER NULL,
    rider_id INTEGER NOT NULL REFERENCES rider(id),
    ride_id INTEGER NOT NULL REFERENCES ride(id),
    course_id INTEGER NOT NULL,
    course_name TEXT NOT NULL,
    workout_name TEXT NULL,
    start_time DATETIME NOT NULL,
    ride_duration_seconds INTEGER NOT NULL,
    start_distance REAL NOT NULL,
    end_distance REAL NOT NULL,
    completion_type TEXT NOT NULL,
    activity_file_path TEXT
);

CREATE TABLE activity_metrics (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    activity_id INTEGER NOT NULL REFERENCES activity(id),
    avg_cadence INTEGER DEFAULT 0,
    max_cadence INTEGER DEFAULT 0,
    avg_heart_rate INTEGER DEFAULT 0,
    max_heart_rate INTEGER DEFAULT 0,
    avg_power INTEGER DEFAULT 0,
    max_power INTEGER DEFAULT 0,
    -- Not 0, so that watts per kilogram never divide by zero.
    rider_weight REAL DEFAULT 10,
    elevation_gain REAL DEFAULT 0,
    elevation_loss REAL DEFAULT 0
);

CREATE TABLE activity_meta_data (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    activity_id INTEGER NOT NULL REFERENCES activity(id),
    favorite TINYINT NOT NULL,
    rating INTEGER NOT NULL,
    virtual_power TINYINT NOT NULL,
    fixed_power TINYINT NOT NULL,
    elevation_correction_percentage INTEGER NOT NULL,
    trainer_vendor_id INTEGER NOT NULL DEFAULT 0,
    trainer_model_id INTEGER NOT NULL DEFAULT 0,
    video_codec TEXT INTEGER NOT NULL,
    server_id INTEGER NOT NULL
);

CREATE TABLE activity_upload (
    activity_id INTEGER NOT NULL REFERENCES activity(id),
    target TEXT NOT NULL,
    status TEXT NOT NULL,
    PRIMARY KEY (activity_id, target)
);

-- The training-plan session a ride was ridden as; 0 for none.
ALTER TABLE activity_meta_data ADD COLUMN training_session_id INTEGER NOT NULL DEFAULT 0;

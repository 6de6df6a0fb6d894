-- How long the service asked to be left alone when it named not_before, in
-- seconds: a not_before further ahead than that was stretched by a clock set
-- back since, and counts only as that wait from the time the clock reads.
-- NULL where the hold was kept before this column.
ALTER TABLE activity_upload ADD COLUMN hold_seconds INTEGER NULL;

-- The hv_uid is the account's key and its only credential. Other players see an account by its
-- public id, so no reply shows the hv_uid to anyone but its owner; and a social profile finds its
-- account only with the login token that linked it (kept as a SHA-256 digest), not by its id alone,
-- which every ranking shows.
ALTER TABLE accounts ADD COLUMN public_id TEXT;
ALTER TABLE accounts ADD COLUMN fb_token_digest TEXT NOT NULL DEFAULT '';

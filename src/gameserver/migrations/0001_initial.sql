-- The server's tables as they stood before versioned migrations. "IF NOT EXISTS" lets a
-- database made by an older server, which has these tables already, count as version 1.
-- Integers are BIGINT: SQLite reads it as INTEGER, and PostgreSQL's INTEGER would be 32 bits.

CREATE TABLE IF NOT EXISTS accounts (
    hv_uid TEXT PRIMARY KEY,
    fb_uid TEXT NOT NULL DEFAULT '',
    name TEXT NOT NULL DEFAULT '',
    created_at BIGINT NOT NULL DEFAULT 0,
    game_level BIGINT NOT NULL DEFAULT 1,
    star_point BIGINT NOT NULL DEFAULT 0,
    gold_star_point BIGINT NOT NULL DEFAULT 0,
    crystal_star_point BIGINT NOT NULL DEFAULT 0,
    coin BIGINT NOT NULL DEFAULT 0,
    pay_count BIGINT NOT NULL DEFAULT 0,
    pay_price BIGINT NOT NULL DEFAULT 0,
    league_honor_point BIGINT NOT NULL DEFAULT 0,
    game_level_tbox BIGINT NOT NULL DEFAULT 1,
    life_once_received BIGINT NOT NULL DEFAULT 0,
    move_once_received BIGINT NOT NULL DEFAULT 0,
    tutorial_flags BIGINT NOT NULL DEFAULT 0,
    coppa_year BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS accounts_by_profile ON accounts (fb_uid);

CREATE TABLE IF NOT EXISTS items (
    hv_uid TEXT NOT NULL,
    iid BIGINT NOT NULL,
    count BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (hv_uid, iid)
);

-- Every state-changing request applied, by its request id, with the reply it got.
CREATE TABLE IF NOT EXISTS applied_requests (
    request_id TEXT PRIMARY KEY,
    hv_uid TEXT NOT NULL,
    cmd TEXT NOT NULL,
    reply TEXT NOT NULL,
    applied_at BIGINT NOT NULL
);

CREATE TABLE IF NOT EXISTS level_results (
    hv_uid TEXT NOT NULL,
    gid BIGINT NOT NULL,
    best_score BIGINT NOT NULL DEFAULT 0,
    star_point BIGINT NOT NULL DEFAULT 0,
    clears BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (hv_uid, gid)
);

CREATE TABLE IF NOT EXISTS tutorial_flags (
    hv_uid TEXT NOT NULL,
    type BIGINT NOT NULL,
    flag BIGINT NOT NULL,
    PRIMARY KEY (hv_uid, type)
);

CREATE TABLE IF NOT EXISTS purchase_hashes (
    hash TEXT NOT NULL,
    hv_uid TEXT NOT NULL,
    cmd TEXT NOT NULL,
    PRIMARY KEY (hash, hv_uid)
);
-- Store purchases credited, by the store's transaction id.
CREATE TABLE IF NOT EXISTS store_credits (
    transaction_id TEXT PRIMARY KEY,
    hv_uid TEXT NOT NULL,
    product_id TEXT NOT NULL,
    coins BIGINT NOT NULL,
    cents BIGINT NOT NULL,
    credited_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS daily_counts (
    hv_uid TEXT NOT NULL,
    what TEXT NOT NULL,
    day TEXT NOT NULL,
    count BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (hv_uid, what, day)
);

CREATE TABLE IF NOT EXISTS league_members (
    hv_uid TEXT NOT NULL,
    week BIGINT NOT NULL,
    tier BIGINT NOT NULL,
    group_no BIGINT NOT NULL,
    joined_at BIGINT NOT NULL,
    join_level BIGINT NOT NULL,
    end_level BIGINT NOT NULL DEFAULT 0,
    rewarded BIGINT NOT NULL DEFAULT 0,
    final_points BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (hv_uid, week)
);
CREATE INDEX IF NOT EXISTS league_groups ON league_members (week, tier, group_no);

CREATE TABLE IF NOT EXISTS messages (
    mid BIGINT PRIMARY KEY,
    to_uid TEXT NOT NULL,
    from_uid TEXT NOT NULL,
    message_type BIGINT NOT NULL,
    message_form BIGINT NOT NULL,
    sent_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS messages_by_receiver ON messages (to_uid);

-- The feature modules' per-account JSON documents.
CREATE TABLE IF NOT EXISTS league_accounts (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS share_claims (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS daily_missions (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS costumes (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS event_sale_purchases (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS gacha_state (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS quest_boards (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS treasure_runs (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS notice_claims (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS offer_state (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS welcome_back (hv_uid TEXT PRIMARY KEY, document TEXT NOT NULL);

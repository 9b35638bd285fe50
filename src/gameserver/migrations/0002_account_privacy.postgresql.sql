UPDATE accounts SET public_id = md5(gen_random_uuid()::text) WHERE public_id IS NULL;
CREATE UNIQUE INDEX IF NOT EXISTS accounts_by_public_id ON accounts (public_id);

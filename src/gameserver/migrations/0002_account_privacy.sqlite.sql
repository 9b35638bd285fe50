UPDATE accounts SET public_id = lower(hex(randomblob(16))) WHERE public_id IS NULL;
CREATE UNIQUE INDEX IF NOT EXISTS accounts_by_public_id ON accounts (public_id);

-- Initial schema. "{{id}}" becomes the auto-incrementing primary key of the
-- database in use (INTEGER PRIMARY KEY AUTOINCREMENT on SQLite, BIGSERIAL on
-- PostgreSQL); everything else is plain SQL both understand.
-- Calendar dates are kept as 'YYYY-MM-DD' text, timestamps as Unix seconds.

CREATE TABLE users (
  id {{id}},
  email TEXT NOT NULL UNIQUE,
  name TEXT,
  password_hash TEXT NOT NULL,
  language TEXT NOT NULL DEFAULT 'en',
  created_at BIGINT NOT NULL
);

CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_user ON sessions(user_id);

CREATE TABLE password_resets (
  user_id BIGINT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  failed_attempts BIGINT NOT NULL DEFAULT 0
);

CREATE TABLE currencies (
  id {{id}},
  name TEXT NOT NULL,
  code TEXT NOT NULL UNIQUE,
  symbols TEXT NOT NULL
);

CREATE TABLE clients (
  id {{id}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  whatsapp TEXT,
  email TEXT,
  phone TEXT,
  twitter TEXT,
  linkedin TEXT,
  instagram TEXT,
  private_note TEXT
);
CREATE INDEX clients_user ON clients(user_id);

CREATE TABLE projects (
  id {{id}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  client_id BIGINT REFERENCES clients(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  start_date TEXT,
  end_date TEXT,
  private_note TEXT,
  hourly_rate DOUBLE PRECISION,
  total_budget DOUBLE PRECISION,
  currency TEXT,
  currency_symbol TEXT,
  status TEXT NOT NULL DEFAULT 'Active'
);
CREATE INDEX projects_user ON projects(user_id);
CREATE INDEX projects_client ON projects(client_id);

CREATE TABLE transactions (
  id {{id}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  project_id BIGINT REFERENCES projects(id) ON DELETE CASCADE,
  currency_id BIGINT NOT NULL REFERENCES currencies(id),
  name TEXT,
  price DOUBLE PRECISION NOT NULL,
  status TEXT NOT NULL,
  date TEXT NOT NULL
);
CREATE INDEX transactions_user_date ON transactions(user_id, date);
CREATE INDEX transactions_project ON transactions(project_id);

CREATE TABLE logs (
  id {{id}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  project_id BIGINT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  second BIGINT NOT NULL,
  date TEXT NOT NULL,
  title TEXT
);
CREATE INDEX logs_user_date ON logs(user_id, date);
CREATE INDEX logs_project_date ON logs(project_id, date);

CREATE TABLE feature_suggestions (
  id {{id}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  created_at BIGINT NOT NULL
);

CREATE TABLE feature_votes (
  suggestion_id BIGINT NOT NULL REFERENCES feature_suggestions(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (suggestion_id, user_id)
);
CREATE INDEX feature_votes_user ON feature_votes(user_id);

-- Export files are kept in the database, not on disk, so that several
-- instances sharing one PostgreSQL database can all serve every download.
CREATE TABLE exports (
  token_hash TEXT PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  content_type TEXT NOT NULL,
  content TEXT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX exports_expiry ON exports(expires_at);

-- Common currencies offered by the money fields of the client. The client
-- takes the first entry as its default currency, so US dollar comes first.
INSERT INTO currencies (name, code, symbols) VALUES ('US Dollar', 'USD', '$');
INSERT INTO currencies (name, code, symbols) VALUES ('Euro', 'EUR', '€');
INSERT INTO currencies (name, code, symbols) VALUES ('British Pound', 'GBP', '£');
INSERT INTO currencies (name, code, symbols) VALUES ('Turkish Lira', 'TRY', '₺');
INSERT INTO currencies (name, code, symbols) VALUES ('Japanese Yen', 'JPY', '¥');
INSERT INTO currencies (name, code, symbols) VALUES ('Swiss Franc', 'CHF', 'CHF');
INSERT INTO currencies (name, code, symbols) VALUES ('Canadian Dollar', 'CAD', 'CA$');
INSERT INTO currencies (name, code, symbols) VALUES ('Australian Dollar', 'AUD', 'A$');
INSERT INTO currencies (name, code, symbols) VALUES ('Indian Rupee', 'INR', '₹');
INSERT INTO currencies (name, code, symbols) VALUES ('Chinese Yuan', 'CNY', 'CN¥');
INSERT INTO currencies (name, code, symbols) VALUES ('Brazilian Real', 'BRL', 'R$');
INSERT INTO currencies (name, code, symbols) VALUES ('Swedish Krona', 'SEK', 'kr');
INSERT INTO currencies (name, code, symbols) VALUES ('Polish Zloty', 'PLN', 'zł');
INSERT INTO currencies (name, code, symbols) VALUES ('Russian Ruble', 'RUB', '₽');

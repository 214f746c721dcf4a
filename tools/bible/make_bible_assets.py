#!/usr/bin/env python3
"""Build the Bible text assets of App from the tab-separated Bible data.

Reads books.tsv, chapters.tsv and verses.tsv (UTF-8, tab-separated, no header)
from the data folder and writes, into app/assets/:

  bible_book.json     66 books     {"_id", "name", "abbr", "nameEn", "bookChapterCount"}
  bible_chapter.json  1189 chapters {"Z_PK", "Z_ENT", "Z_OPT", "ZBOOKID", "ZCHAPTERID", "ZVERSECOUNT"}
  bible_verse.json    31103 verses  {"_id", "con", "conEsv", "book", "chapter", "verse"}

The verse file keeps the catalogue's historical key "conEsv" for the English
text (here the World English Bible). A verse without English text has no
"conEsv" key; one without Chinese text has "con": "".

Every count and the cross-references between the three files are checked, as
are two known verses; any mismatch stops the build with an error and nothing
is written.

Usage: make_bible_assets.py [DATA_DIR] [--out ASSETS_DIR]
"""

import argparse
import json
import os
import sys
import tempfile

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_DATA_DIR = os.path.join(REPO_ROOT, "..", "shared", "data", "bible")
DEFAULT_OUT_DIR = os.path.join(REPO_ROOT, "app", "assets")

BOOK_COUNT = 66
CHAPTER_COUNT = 1189
VERSE_COUNT = 31103
OLD_TESTAMENT_BOOKS = 39

# Core Data style entity/version columns that the chapter records carry.
CHAPTER_ENTITY = 2
CHAPTER_OPT = 1

# (book, chapter, verse) -> (Chinese, English) that the finished files must hold.
CHECK_VERSES = {
    (1, 1, 1): ("起初神创造天地。", "In the beginning, God created the heavens and the earth."),
    (43, 3, 16): (
        "神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。",
        "For God so loved the world, that he gave his only born Son, that whoever believes in him "
        "should not perish, but have eternal life.",
    ),
}


class DataError(Exception):
    pass


def read_tsv(path, columns):
    rows = []
    try:
        with open(path, encoding="utf-8", newline="\n") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if line.endswith("\r"):
                    raise DataError(f"{path}:{number}: CR line end")
                fields = line.split("\t")
                if len(fields) != columns:
                    raise DataError(f"{path}:{number}: expected {columns} fields, got {len(fields)}")
                rows.append((number, fields))
    except (OSError, UnicodeDecodeError) as e:
        raise DataError(f"cannot read {path}: {e}") from e
    return rows


def to_int(path, number, text, what, low=1):
    # Only plain decimal digits: the ids become JSON integers and verse texts.
    if not text.isascii() or not text.isdigit() or (len(text) > 1 and text[0] == "0"):
        raise DataError(f"{path}:{number}: {what} is not a plain decimal number: {text!r}")
    value = int(text)
    if value < low:
        raise DataError(f"{path}:{number}: {what} {value} is below {low}")
    return value


def load(data_dir):
    books_path = os.path.join(data_dir, "books.tsv")
    chapters_path = os.path.join(data_dir, "chapters.tsv")
    verses_path = os.path.join(data_dir, "verses.tsv")

    books = []
    for number, (book, name, abbr, name_en, chapter_count) in read_tsv(books_path, 5):
        book_id = to_int(books_path, number, book, "book")
        if book_id != len(books) + 1:
            raise DataError(f"{books_path}:{number}: book {book_id} out of order")
        if not name or not abbr or not name_en:
            raise DataError(f"{books_path}:{number}: empty name, abbreviation or English name")
        books.append(
            {
                "_id": book_id,
                "name": name,
                "abbr": abbr,
                "nameEn": name_en,
                "bookChapterCount": to_int(books_path, number, chapter_count, "chapter count"),
            }
        )
    if len(books) != BOOK_COUNT:
        raise DataError(f"{books_path}: {len(books)} books, expected {BOOK_COUNT}")

    chapters = []
    previous = (0, 0)
    for number, (book, chapter, verse_count) in read_tsv(chapters_path, 3):
        key = (to_int(chapters_path, number, book, "book"), to_int(chapters_path, number, chapter, "chapter"))
        expected_next = {(previous[0], previous[1] + 1), (previous[0] + 1, 1)}
        if key not in expected_next:
            raise DataError(f"{chapters_path}:{number}: chapter {key} does not follow {previous}")
        previous = key
        chapters.append(
            {
                "Z_PK": len(chapters) + 1,
                "Z_ENT": CHAPTER_ENTITY,
                "Z_OPT": CHAPTER_OPT,
                "ZBOOKID": key[0],
                "ZCHAPTERID": key[1],
                "ZVERSECOUNT": to_int(chapters_path, number, verse_count, "verse count"),
            }
        )
    if len(chapters) != CHAPTER_COUNT:
        raise DataError(f"{chapters_path}: {len(chapters)} chapters, expected {CHAPTER_COUNT}")
    for book in books:
        have = sum(1 for c in chapters if c["ZBOOKID"] == book["_id"])
        if have != book["bookChapterCount"]:
            raise DataError(
                f"book {book['_id']} ({book['nameEn']}): books.tsv says {book['bookChapterCount']} "
                f"chapters, chapters.tsv has {have}"
            )

    verse_counts = {(c["ZBOOKID"], c["ZCHAPTERID"]): c["ZVERSECOUNT"] for c in chapters}
    seen_counts = {}
    verses = []
    texts = {}
    previous = (0, 0, 0)
    for number, (book, chapter, verse, con, eng) in read_tsv(verses_path, 5):
        key = (
            to_int(verses_path, number, book, "book"),
            to_int(verses_path, number, chapter, "chapter"),
            to_int(verses_path, number, verse, "verse"),
        )
        if key[:2] not in verse_counts:
            raise DataError(f"{verses_path}:{number}: verse {key} lies in no chapter of chapters.tsv")
        # Verses run 1..n inside a chapter, chapters in the order of chapters.tsv.
        same_chapter = key[:2] == previous[:2]
        if (same_chapter and key[2] != previous[2] + 1) or (not same_chapter and key[2] != 1):
            raise DataError(f"{verses_path}:{number}: verse {key} does not follow {previous}")
        if not same_chapter and previous != (0, 0, 0) and key[:2] <= previous[:2]:
            raise DataError(f"{verses_path}:{number}: chapter {key[:2]} out of order")
        previous = key
        if not con and not eng:
            raise DataError(f"{verses_path}:{number}: verse {key} has neither Chinese nor English text")
        seen_counts[key[:2]] = seen_counts.get(key[:2], 0) + 1
        record = {"_id": str(len(verses) + 1), "con": con}
        if eng:
            record["conEsv"] = eng
        record.update({"book": str(key[0]), "chapter": str(key[1]), "verse": str(key[2])})
        verses.append(record)
        texts[key] = (con, eng)
    if len(verses) != VERSE_COUNT:
        raise DataError(f"{verses_path}: {len(verses)} verses, expected {VERSE_COUNT}")
    for key, count in verse_counts.items():
        if seen_counts.get(key, 0) != count:
            raise DataError(
                f"chapter {key}: chapters.tsv says {count} verses, verses.tsv has {seen_counts.get(key, 0)}"
            )
    for key, expected in CHECK_VERSES.items():
        if texts.get(key) != expected:
            raise DataError(f"check verse {key}: expected {expected!r}, found {texts.get(key)!r}")
    return books, chapters, verses


def dump(records):
    # Compact, with the Chinese written as UTF-8 rather than \u escapes.
    return json.dumps(records, ensure_ascii=False, separators=(",", ":")) + "\n"


def write_atomically(path, text):
    directory = os.path.dirname(path)
    fd, tmp = tempfile.mkstemp(dir=directory, prefix=".tmp-", suffix=".json")
    try:
        with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        # mkstemp makes the file private; assets are ordinary readable files.
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def verify_written(path, expected):
    # Read the file back the way the app does: whole-file JSON parse.
    with open(path, encoding="utf-8") as f:
        if json.load(f) != expected:
            raise DataError(f"{path}: file read back differs from what was written")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("data_dir", nargs="?", default=DEFAULT_DATA_DIR, help="folder holding the three .tsv files")
    parser.add_argument("--out", default=DEFAULT_OUT_DIR, help="assets folder to write to")
    args = parser.parse_args(argv)

    try:
        books, chapters, verses = load(os.path.normpath(args.data_dir))
        os.makedirs(args.out, exist_ok=True)
        outputs = [
            ("bible_book.json", books),
            ("bible_chapter.json", chapters),
            ("bible_verse.json", verses),
        ]
        for name, records in outputs:
            path = os.path.join(args.out, name)
            write_atomically(path, dump(records))
            verify_written(path, records)
    except DataError as e:
        print(f"make_bible_assets: error: {e}", file=sys.stderr)
        return 1

    no_english = sum(1 for v in verses if "conEsv" not in v)
    no_chinese = sum(1 for v in verses if not v["con"])
    print(
        f"make_bible_assets: {len(books)} books, {len(chapters)} chapters, {len(verses)} verses "
        f"({no_english} without English, {no_chinese} without Chinese) -> {os.path.normpath(args.out)}"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

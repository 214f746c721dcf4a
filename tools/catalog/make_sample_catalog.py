#!/usr/bin/env python3
"""Build the sample catalogue: the assets that ship inside App and the tree
that the local catalogue host serves.

Assets (--out, default app/assets/): the album categories, the album lists
held as assets, the episode lists of every content line, and the album and
episode lists of the three Bible editions.

Remote tree (--remote-out, default tools/catalog/remote/):
  albums/   served under the catalogue host's album-json prefix
    albums_vdl_otg.json, albums_kes_otg.json   album lists of the lines whose
                                               albums are not shipped
    artistCategory.json                        programme categories
    artist.json                                every programme
    <shortName>_albums.json                    archive of each programme with past
    <albumId>.json                             episodes of every album: the
                                               records of the line assets, and
                                               generated ones for archive albums
  songs/    served under the episode-list prefix
    all_<shortName>_songs.json                 programmes up to id 2000 (except
                                               the asset and live programmes),
                                               oldest first
    all_<id>_songs.json                        official-feed programmes, newest
                                               first
The host makes the per-day listings of the official feed itself; they are not
files. JSON files under the remote tree that a run no longer writes are
deleted.

Stored audio addresses are written in the legacy forms the app still has to
understand (mirror snapshots, old media and broadcaster hosts, plain-HTTP
bucket addresses, the Bible bucket layouts, the daily-programme generations).
Host names and prefixes come from the deployment file, so the addresses always
match the rewrite tables the app is built with.

The output is deterministic: the same deployment file and Bible data give
byte-identical files (fixed seeds and fixed dates, nothing read from the
clock).

Usage: make_sample_catalog.py [--deploy deploy/local.conf] [--bible-data DIR]
                              [--out app/assets] [--remote-out tools/catalog/remote]
"""

import argparse
import collections
import datetime
import json
import os
import random
import sys

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Album id ranges that decide which episode asset an album lookup reads.
CRVN_ALBUM_IDS = range(401, 505)
KESOTG_ALBUM_IDS = range(9000, 9145)

# Album categories of the three Bible editions and the bookType of their episodes.
BIBLE_EDITIONS = {
    "verdell": {"category": 505, "bookType": 5, "albumBase": 5000, "songBase": 500000},
    "esv": {"category": 506, "bookType": 6, "albumBase": 6000, "songBase": 600000},
    "xiju": {"category": 508, "bookType": 8, "albumBase": 8000, "songBase": 800000},
}

DP_ARTIST_ID = 49
DP_ARTIST_NAME = "每日灵粮"
DP_CODE = "dp"

CN_DIGITS = "零一二三四五六七八九"


def cn_number(n):
    """Chinese numeral for 1..99 (enough for volume and month names)."""
    if n < 10:
        return CN_DIGITS[n]
    tens, ones = divmod(n, 10)
    text = ("" if tens == 1 else CN_DIGITS[tens]) + "十"
    return text + (CN_DIGITS[ones] if ones else "")


# Short passages of the Chinese Union Version (1919, public domain) for the
# episodes that carry a text page.
DEVOTION_TEXTS = [
    ("诗篇 23:1", "耶和华是我的牧者，我必不致缺乏。"),
    ("诗篇 46:1", "神是我们的避难所，是我们的力量，是我们在患难中随时的帮助。"),
    ("箴言 3:5", "你要专心仰赖耶和华，不可倚靠自己的聪明。"),
    ("以赛亚书 40:31", "但那等候耶和华的必从新得力。他们必如鹰展翅上腾；他们奔跑却不困倦，行走却不疲乏。"),
    ("马太福音 11:28", "凡劳苦担重担的人可以到我这里来，我就使你们得安息。"),
    ("约翰福音 14:27", "我留下平安给你们；我将我的平安赐给你们。"),
    ("罗马书 8:28", "我们晓得万事都互相效力，叫爱神的人得益处，就是按他旨意被召的人。"),
    ("腓立比书 4:6", "应当一无挂虑，只要凡事藉着祷告、祈求，和感谢，将你们所要的告诉神。"),
]


def text_page(index):
    ref, verse = DEVOTION_TEXTS[index % len(DEVOTION_TEXTS)]
    return f"<p>{verse}</p><p>（{ref}）</p>"


# --------------------------------------------------------------------------
# Inputs


def read_deployment(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, sep, value = line.partition("=")
            if not sep:
                raise SystemExit(f"make_sample_catalog: {path}: not a name=value line: {line!r}")
            values[name.strip()] = value.strip()
    return values


def read_books(bible_dir):
    books = []
    with open(os.path.join(bible_dir, "books.tsv"), encoding="utf-8") as f:
        for line in f:
            number, name, abbr, name_en, chapters = line.rstrip("\n").split("\t")
            books.append({"id": int(number), "name": name, "abbr": abbr, "nameEn": name_en, "chapters": int(chapters)})
    if len(books) != 66 or sum(b["chapters"] for b in books) != 1189:
        raise SystemExit("make_sample_catalog: books.tsv does not hold the 66 books with 1189 chapters")
    return books


class Hosts:
    """Address roles of the deployment, under the names the generator uses."""

    def __init__(self, conf):
        def need(name):
            if name not in conf:
                raise SystemExit(f"make_sample_catalog: deployment lacks {name}")
            return conf[name]

        self.verdell = need("verdell-bucket-host")
        self.broadcaster = need("broadcaster-bucket-host")
        self.daily = need("daily-audio-bucket-host")
        self.outside_bible = need("outside-bible-audio-host")
        self.xinyiben = need("xinyiben-bucket-host")
        self.auralis = need("auralis-bucket-host")
        self.legacy_verdell = need("legacy-verdell-media-host")
        self.legacy_corvin = need("legacy-corvin-audio-host")
        self.legacy_web = need("legacy-broadcaster-web-host")
        self.outside_radio = need("outside-radio-media-host")
        self.site = need("broadcaster-site-host")
        self.mirror_root = need("legacy-mirror-root")
        self.devotion_snapshot = need("mirror-devotion-snapshot")
        self.message_snapshot = need("mirror-message-snapshot")
        self.esv_snapshot = need("mirror-esv-snapshot")
        self.bible_snapshot = need("mirror-verdell-bible-snapshot")
        self.radio_prefix = need("mirror-radio-prefix")
        self.orbis_prefix = need("mirror-orbisalbum-prefix")
        self.album_prefix = need("mirror-album-prefix")
        self.kesotg_snapshot = need("mirror-kesotg-snapshot")
        self.dp2016 = need("broadcaster-dp-prefix-2016")
        self.dp2015 = need("broadcaster-dp-prefix-2015")
        self.remapped_prefix = need("broadcaster-remapped-prefix")
        self.merged_codes = [c for c in need("merged-codes").split(",") if c]
        self.remapped_code = need("remapped-code")
        self.img = need("img")
        self.web_app = need("webAppUrl")
        if not self.radio_prefix.endswith("20"):
            raise SystemExit("make_sample_catalog: mirror-radio-prefix must end in 20")


# --------------------------------------------------------------------------
# Album categories


CATEGORIES = [
    # Corvin line: albums and episodes ship as assets.
    (401, "创世记查经", "从起初到约瑟，逐章查考创世记"),
    (402, "福音书导读", None),
    (403, "保罗书信", "罗马书到腓利门书的书信信息"),
    (404, "诗篇默想", None),
    (405, "基督生平", None),
    (406, "教会历史", "从使徒时代到近代宣教"),
    (407, "家庭婚姻", None),
    (408, "青年门训", None),
    (409, "祷告操练", None),
    (410, "属灵品格", None),
    (411, "旧约先知", None),
    (412, "启示录研读", None),
    (413, "见证分享", None),
    (414, "节期信息", "圣诞、受难节、复活节与感恩节"),
    # Bible editions.
    (505, "和合本圣经朗读", "汉语和合本，Verdell 版朗读，每卷一辑"),
    (506, "ESV英文圣经", "English Bible read aloud, one album per book"),
    (508, "戏剧化圣经", "多人配音的戏剧化圣经"),
    # Albums of other collections, shipped as an asset.
    (997, "有声书", None),
    (998, "古典诗歌", "历代圣诗与赞美诗"),
    (999, "见证访谈", None),
    # Audio devotions (Verdell line, remote album list).
    (1001, "晨祷", "每日清晨的祷告与默想"),
    (1002, "晚祷", None),
    (1003, "每日读经", None),
    (1004, "默想诗篇", None),
    (1005, "箴言智慧", None),
    (1006, "福音默想", None),
    (1007, "书信默想", None),
    (1008, "安静时刻", None),
    (1009, "感恩记录", None),
    # Elmond line (kesotg, remote album list).
    (3000, "圣经概览", "六十六卷书的整体脉络"),
    (3001, "旧约综览", None),
    (3002, "新约综览", None),
    (3003, "系统神学", None),
    (3004, "释经讲座", None),
    (3005, "护教学", None),
    (3006, "宣教与差传", None),
    (3007, "门徒训练", None),
    (3008, "讲台精选", None),
    # Verdell line (remote album list).
    (4000, "讲道信息", "主日讲道与专题信息"),
    (4001, "灵修默想", None),
    (4002, "诗歌赞美", None),
    # Brisa: children and families (Verdell line, remote album list).
    (5000, "儿童圣经故事", "给孩子讲的圣经故事"),
    (5001, "儿童诗歌", None),
    (5002, "圣经人物", None),
    (5003, "少年读经", None),
    (5004, "亲子时光", None),
    (5005, "品格小故事", None),
    (5006, "节日故事", None),
]


def make_categories():
    out = []
    for cid, name, desc in sorted(CATEGORIES):
        record = {"id": cid, "name": name}
        if desc:
            record["desc"] = desc
        record["image"] = f"cat/{cid}.png"
        out.append(record)
    return out


# --------------------------------------------------------------------------
# Album names per category

MONTHS = [f"{cn_number(m)}月" for m in range(1, 13)]

ALBUM_NAMES = {
    401: ["起初", "亚伯拉罕的信心", "以撒与雅各", "约瑟的故事"],
    402: ["马太福音导读", "马可福音导读", "路加福音导读", "约翰福音导读"],
    403: ["罗马书", "加拉太书", "以弗所书", "腓立比书", "歌罗西书"],
    404: ["诗篇卷一", "上行之诗", "赞美诗篇"],
    405: ["降生与童年", "加利利事工", "受难周", "复活与升天"],
    406: ["早期教会", "宗教改革", "近代宣教"],
    407: ["婚姻的盟约", "亲子教养", "家庭祭坛"],
    408: ["信仰根基", "青年与呼召", "属灵操练入门"],
    409: ["主祷文", "代祷的功课", "祷告的生活"],
    410: ["圣灵的果子", "谦卑与顺服", "忍耐与盼望"],
    411: ["以赛亚书", "耶利米书", "小先知书"],
    412: ["七教会书信", "宝座与羔羊", "新天新地"],
    413: ["生命见证", "职场见证", "病中见证"],
    414: ["圣诞信息", "受难节信息", "复活节信息", "感恩节信息"],
    997: ["天路历程", "效法基督", "忏悔录选读", "敬虔生活"],
    998: ["古典圣诗", "宗教改革圣诗", "福音诗歌"],
    999: ["信仰访谈", "宣教士访谈", "家庭访谈"],
    1001: ["晨祷 · " + m for m in MONTHS],
    1002: ["晚祷 · " + m for m in MONTHS],
    1003: ["每日读经 · " + m for m in MONTHS],
    1004: ["默想诗篇 · 卷" + cn_number(i) for i in range(1, 6)],
    1005: ["箴言 · 第" + cn_number(i) + "辑" for i in range(1, 5)],
    1006: ["马太福音默想", "马可福音默想", "路加福音默想", "约翰福音默想"],
    1007: ["罗马书默想", "哥林多书信默想", "监狱书信默想", "教牧书信默想"],
    1008: ["安静时刻 · 春", "安静时刻 · 夏", "安静时刻 · 秋", "安静时刻 · 冬"],
    1009: ["感恩记录 · 上", "感恩记录 · 下"],
    3003: ["圣经论", "神论", "基督论", "圣灵论", "人论", "罪论", "救恩论", "教会论", "末世论"],
    3005: ["信仰与理性", "神的存在", "复活的证据", "圣经的可靠", "苦难的问题", "科学与信仰"],
    3006: ["宣教的圣经基础", "宣教历史", "跨文化事奉", "本地宣教"],
    3007: ["跟随主", "读经的方法", "祷告的生活", "肢体生活", "传福音", "服事与恩赐"],
    3008: ["主日讲台", "特别聚会", "培灵会信息", "退修会信息"],
    4000: ["登山宝训", "以弗所书信息", "约翰福音讲道", "信心的功课", "恩典与真理", "复活的盼望"],
    4001: ["清晨灵修", "诗篇默想", "箴言每日读", "与主同行", "安静等候"],
    4002: ["古典圣诗", "颂赞诗歌", "敬拜短歌", "圣诞诗歌", "复活节诗歌"],
    5000: ["创造的故事", "挪亚方舟", "摩西的故事", "大卫的故事", "耶稣的比喻"],
    5001: ["儿童诗歌 · 第一辑", "儿童诗歌 · 第二辑", "睡前诗歌"],
    5002: ["旧约人物", "新约人物", "圣经中的女性"],
    5003: ["少年读经 · 福音书", "少年读经 · 使徒行传", "少年读经 · 箴言"],
    5004: ["亲子时光 · 上", "亲子时光 · 下"],
    5005: ["诚实", "勇敢", "分享", "感恩"],
    5006: ["圣诞节", "复活节", "感恩节"],
}


def album_name(category, index, books):
    """The index-th album name of a category; long lines repeat a list as volumes."""
    if category in (3000, 3001, 3002, 3004):
        # Elmond's survey and exposition series run book by book.
        start = {3000: 0, 3001: 0, 3002: 39, 3004: 16}[category]
        book = books[(start + index) % 66]["name"]
        suffix = {3000: "概览", 3001: "综览", 3002: "综览", 3004: "释经"}[category]
        return book + suffix
    names = ALBUM_NAMES[category]
    base = names[index % len(names)]
    volume = index // len(names)
    return base if volume == 0 else f"{base}（第{cn_number(volume + 1)}辑）"


# --------------------------------------------------------------------------
# Stored audio addresses, one generator per line and generation


def vdl_address(h, category, album_id, album_index, n):
    """A Verdell-line address; the generation depends on the category."""
    nn = f"{n:02d}"
    if category == 4000:
        # Sermons: message snapshot, old web host, today's bucket.
        kind = album_index % 3
        if kind == 0:
            return f"{h.message_snapshot}msg{album_id}/{album_id}-{nn}.mp3"
        if kind == 1:
            return f"http://{h.legacy_web}/Template/Shared/songs/audio/msg{album_id}_{nn}.mp3"
        return f"https://{h.verdell}/Message/msg{album_id}/{album_id}-{nn}.mp3"
    if category in (4001, 1001, 1002, 1003, 1004, 1005):
        # Devotions: the three old media-host folders and the devotion snapshot.
        day = f"{album_id % 100:02d}{n:02d}"
        kind = (album_index + n) % 4
        if kind == 0:
            return f"{h.devotion_snapshot}{album_id}/edzj{day}.mp3"
        if kind == 1:
            return f"http://{h.legacy_verdell}/dev/{album_id}/dev{day}.mp3"
        if kind == 2:
            return f"http://{h.legacy_verdell}/devotion/{album_id}/devotion{day}.mp3"
        return f"http://{h.legacy_verdell}/Devotion/{album_id}/Devotion {day}.mp3"
    if category == 4002:
        # Hymn collections: OrbisAlbum and album repositories, names with blanks.
        if album_index % 2 == 0:
            return f"{h.orbis_prefix}vol{album_index // 2 + 1}/Hymns {album_id}/{nn} Hymn.mp3"
        return f"{h.album_prefix}hymns{album_id}/170101/Praise {album_id}/{nn} Praise.mp3"
    if 5000 <= category <= 5006:
        # Children's line: partner radio downloads and the bucket itself.
        if (album_index + n) % 2 == 0:
            return f"http://{h.outside_radio}/downloads/others/brisa/{album_id}/story{nn}.mp3"
        return f"https://{h.verdell}/brisa/{album_id}/story {nn}.mp3"
    # Remaining devotion categories: plain bucket addresses.
    return f"https://{h.verdell}/devotion/{album_id}/{album_id}{nn}.mp3"


def other_address(h, category, album_id, album_index, n):
    nn = f"{n:02d}"
    if category == 997:
        return f"{h.album_prefix}books{album_id}/180501/Book {album_id}/chapter {nn}.mp3"
    if category == 998:
        return f"{h.orbis_prefix}classic/Classic Hymns {album_id}/{nn}.mp3"
    # Interviews come from the broadcaster: mm archive on the mirror, wlm on
    # the site and in the bucket.
    year = 16 + (album_index + n) % 4
    kind = n % 3
    if kind == 0:
        return f"{h.radio_prefix}{year}/mm20{year}/mm{year}{album_index + 1:02d}{n:02d}.mp3"
    if kind == 1:
        return f"https://{h.site}/wlm/20{year}/wlm{year}{album_index + 1:02d}{n:02d}.mp3"
    return f"http://{h.broadcaster}/wlm/20{year}/wlm{year}{album_index + 1:02d}{n:02d}.mp3"


def crvn_address(h, album_id, n):
    if album_id % 2 == 0:
        return f"http://{h.legacy_corvin}/crvn/{album_id}/crvn{album_id}_{n:02d}.mp3"
    return f"https://{h.verdell}/CRVN/crvn{album_id}_{n:02d}.mp3"


def kesotg_address(h, album_id, n):
    if album_id % 3 != 2:
        return f"{h.kesotg_snapshot}series{album_id}/{album_id}-{n:02d}.mp3"
    return f"https://{h.verdell}/kesotg/series{album_id}/{album_id}-{n:02d}.mp3"


def daily_file(code, year, month, day, ext=".mp3"):
    name = f"{code}{year % 100:02d}{month:02d}{day:02d}{ext}"
    # The app cuts the code and the date out of the last ten characters.
    assert len(name) >= 10 and len(ext) == 4, name
    return name


def dp_address(h, code, year, month, day):
    """One daily-programme address, the generation chosen by the year."""
    name = daily_file(code, year, month, day)
    if code == h.remapped_code and year < 2020:
        # Until 2020 the remapped programme lay in the broadcaster's own folder.
        return f"{h.remapped_prefix}/{name}"
    if year == 2015:
        return f"{h.dp2015}{name}"
    if year == 2016:
        return f"{h.dp2016}{name}"
    if year == 2017:
        return f"{h.radio_prefix}17/{code}/{name}"
    if year == 2018:
        return f"http://{h.daily}/{code}/{name}"
    if year == 2019:
        return f"https://{h.site}/audio/{code}/{name}"
    return f"https://{h.daily}/{name}"


# --------------------------------------------------------------------------
# Builders


def episode_title(album, n):
    return f"{album} · 第{cn_number(n)}讲" if n < 100 else f"{album} · {n}"


def make_album(aid, name, category, artist, sort, song_count, extra=None):
    record = {"albumCategoryId": category}
    if artist:
        record.update({"artistId": artist[0], "artistName": artist[1], "shortName": artist[2]})
    record.update({"id": aid, "name": name})
    if extra:
        record.update(extra)
    record.update({"sort": sort, "songCount": song_count})
    return record


def album_extras(index):
    """Exercise the rarely used keys on a few albums."""
    extra = {}
    if index % 11 == 3:
        extra["pdf"] = f"pdf/{index}.pdf"
    if index % 7 == 2:
        extra["stared"] = index % 2 == 0
    return extra


def line_albums(category_ids, ids, artist, count_of, names_of, hidden_every=0):
    """Spread album ids over categories in order; count_of(id) is the episode count."""
    albums = []
    per_category = {}
    for position, aid in enumerate(ids):
        category = category_ids[position * len(category_ids) // len(ids)]
        index = per_category.get(category, 0)
        per_category[category] = index + 1
        extra = album_extras(aid)
        if hidden_every and position % hidden_every == hidden_every - 1:
            # One in a while an album is taken off its category list; "false"
            # counts as taken off too.
            extra["hidden"] = (position // hidden_every) % 2 == 0
        # Files list albums newest first, so the sort number runs backwards.
        sort = 100 - index if category % 2 else index + 1
        albums.append(make_album(aid, names_of(category, index), category, artist, sort, count_of(aid), extra))
    return albums


def make_song(**fields):
    order = [
        "id", "path", "wx", "bookId", "chapterId", "bookType", "artistId", "artistName", "albumId", "albumName",
        "albumtitle", "title", "time", "size", "downUrl", "html", "textContent", "hasAlbumHtml", "hasArtistHtml",
    ]
    unknown = set(fields) - set(order)
    assert not unknown, unknown
    return {key: fields[key] for key in order if key in fields}


def album_episodes(albums, address, id_of, artist, rng, extras):
    songs = []
    for album_index, album in enumerate(albums):
        for n in range(1, album["songCount"] + 1):
            fields = {
                "id": id_of(album["id"], n),
                "path": address(album, album_index, n),
                "albumId": album["id"],
                "albumName": album["name"],
                "title": episode_title(album["name"], n),
            }
            if artist:
                fields.update({"artistId": artist[0], "artistName": artist[1]})
            elif "artistId" in album:
                fields.update({"artistId": album["artistId"], "artistName": album["artistName"]})
            fields.update(extras(album, album_index, n, rng))
            songs.append(make_song(**fields))
    return songs


def size_text(rng):
    return f"{rng.randint(30, 140) / 10:.1f}M"


def day_of_year(year, index):
    # Episodes on Mondays: a fixed walk through the calendar without datetime
    # arithmetic that could depend on the machine.
    days_in_month = [31, 29 if year % 4 == 0 else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    day = 1 + index * 7
    month = 1
    while day > days_in_month[month - 1]:
        day -= days_in_month[month - 1]
        month += 1
    return month, day


# --------------------------------------------------------------------------


def build(hosts, books):
    rng = random.Random(20240315)
    out = {"albumCategory.json": make_categories()}

    def count_between(low, high):
        return lambda aid: low + (aid * 7 + 3) % (high - low + 1)

    # ---- Verdell line (albums remote, episodes in vdl_otg_songs.json)
    vdl_artist = (20, "Verdell", "vdl")
    brisa_artist = (50, "Brisa", "brisa")
    vdl_categories = [4000, 4001, 4002] + list(range(1001, 1010))
    vdl_ids = list(range(101, 101 + sum(len(ALBUM_NAMES[c]) for c in vdl_categories)))
    # Lay out the albums so every category gets exactly its list of names.
    vdl_albums = []
    next_id = iter(vdl_ids)
    for category in vdl_categories:
        for index in range(len(ALBUM_NAMES[category])):
            aid = next(next_id)
            extra = album_extras(aid)
            if aid % 17 == 0:
                extra["hidden"] = aid % 2 == 0
            songs = 12 if category in (1001, 1002, 1003) else count_between(3, 9)(aid)
            vdl_albums.append(
                make_album(aid, album_name(category, index, books), category, vdl_artist, index + 1, songs, extra)
            )
    brisa_ids = range(301, 301 + sum(len(ALBUM_NAMES[c]) for c in range(5000, 5007)))
    next_id = iter(brisa_ids)
    for category in range(5000, 5007):
        for index in range(len(ALBUM_NAMES[category])):
            aid = next(next_id)
            vdl_albums.append(
                make_album(
                    aid, album_name(category, index, books), category, brisa_artist,
                    len(ALBUM_NAMES[category]) - index, count_between(4, 8)(aid), album_extras(aid),
                )
            )
    assert max(a["id"] for a in vdl_albums) < CRVN_ALBUM_IDS.start

    # ---- Other collections (asset albums, episodes also in vdl_otg_songs.json)
    other_albums = []
    aid = 7001
    for category in (997, 998, 999):
        for index, name in enumerate(ALBUM_NAMES[category]):
            extra = album_extras(aid)
            other_albums.append(make_album(aid, name, category, None, index + 1, count_between(4, 10)(aid), extra))
            aid += 1
    other_albums[1]["hidden"] = True  # withdrawn recording, kept for old links
    out["albums_other.json"] = other_albums

    def vdl_extras(album, album_index, n, rng):
        extra = {}
        category = album["albumCategoryId"]
        if category in (4001, 1001, 1002, 1003, 1004, 1008) and n % 3 == 1:
            extra["textContent"] = text_page(album["id"] + n)
        if category == 4000 and n == 1:
            extra["html"] = f"{album['id']}/{album['id']}{n:02d}.html"
        if category == 4000 and n % 4 == 2:
            extra["hasAlbumHtml"] = True
        if category == 1009 and n <= 2:
            # Kept only as voice messages of the public account.
            extra["wx"] = f"MzA{album['id']}{n:02d}Vx"
        if (album["id"] + n) % 5 == 0:
            extra["size"] = size_text(rng)
        extra["time"] = f"20{17 + album['id'] % 4}-{1 + album['id'] % 12:02d}-{min(n, 28):02d}"
        return extra

    vdl_songs = album_episodes(
        vdl_albums,
        lambda album, i, n: vdl_address(hosts, album["albumCategoryId"], album["id"], i, n),
        lambda aid, n: aid * 100 + n,
        None,
        rng,
        vdl_extras,
    )

    def other_extras(album, album_index, n, rng):
        extra = {"time": f"2018-{1 + album_index % 12:02d}-{n:02d}"}
        if album["albumCategoryId"] == 997 and n == 1:
            extra["downUrl"] = f"https://{hosts.verdell}/downloads/books{album['id']}.zip"
        if album["albumCategoryId"] == 999 and n % 2 == 0:
            extra["hasAlbumHtml"] = True
        return extra

    vdl_songs += album_episodes(
        other_albums,
        lambda album, i, n: other_address(hosts, album["albumCategoryId"], album["id"], i, n),
        lambda aid, n: aid * 100 + n,
        None,
        rng,
        other_extras,
    )
    out["vdl_otg_songs.json"] = vdl_songs

    # ---- Corvin line (albums and episodes as assets)
    crvn_artist = (30, "Corvin", "crvn")
    crvn_albums = line_albums(
        list(range(401, 415)),
        list(CRVN_ALBUM_IDS),
        crvn_artist,
        count_between(3, 8),
        lambda c, i: album_name(c, i, books),
        hidden_every=13,
    )
    out["albums_crvn.json"] = crvn_albums

    def crvn_extras(album, album_index, n, rng):
        extra = {"time": f"20{15 + album['id'] % 5}-{1 + n % 12:02d}-{1 + album['id'] % 28:02d}"}
        if n % 3 == 0:
            extra["hasAlbumHtml"] = True
        if album["id"] % 9 == 0 and n == 1:
            extra["downUrl"] = f"https://{hosts.verdell}/CRVN/download/crvn{album['id']}.zip"
            extra["size"] = size_text(rng)
        if album["id"] % 10 == 4 and n == 2:
            extra["textContent"] = text_page(album["id"])
        return extra

    out["crvn_songs.json"] = album_episodes(
        crvn_albums,
        lambda album, i, n: crvn_address(hosts, album["id"], n),
        lambda aid, n: aid * 100 + n,
        crvn_artist,
        rng,
        crvn_extras,
    )

    # ---- Elmond line (kesotg: albums remote, episodes as asset)
    kes_artist = (40, "Elmond", "kesotg")

    def kes_count(aid):
        return 12 if aid == 9050 else count_between(2, 6)(aid)

    kes_albums = line_albums(
        list(range(3000, 3009)),
        list(KESOTG_ALBUM_IDS),
        kes_artist,
        kes_count,
        lambda c, i: album_name(c, i, books),
        hidden_every=29,
    )

    def kes_extras(album, album_index, n, rng):
        extra = {"time": f"2018-07-{1 + (album['id'] + n) % 28:02d}"}
        if album["id"] == 9050:
            extra["albumtitle"] = album["name"]
        return extra

    out["kes_otg_songs.json"] = album_episodes(
        kes_albums,
        lambda album, i, n: kesotg_address(hosts, album["id"], n),
        lambda aid, n: aid * 100 + n,
        kes_artist,
        rng,
        kes_extras,
    )

    # ---- The daily programme whose episodes ship as an asset
    dp_songs = []
    number = 0
    for year in range(2015, 2022):
        for week in range(52):
            month, day = day_of_year(year, week)
            code = DP_CODE
            # A few weeks went out under family and remapped codes.
            if week % 13 == 5:
                code = hosts.merged_codes[(year + week) % len(hosts.merged_codes)]
            elif week % 17 == 9:
                code = hosts.remapped_code
            number += 1
            fields = {
                "id": 4900000 + number,
                "path": dp_address(hosts, code, year, month, day),
                "artistId": DP_ARTIST_ID,
                "artistName": DP_ARTIST_NAME,
                "title": f"{DP_ARTIST_NAME} · {year}年{month}月{day}日",
                "time": f"{year}-{month:02d}-{day:02d}",
            }
            if code == DP_CODE and week % 4 == 0:
                fields["hasArtistHtml"] = True
            if week % 10 == 3:
                fields["textContent"] = text_page(number)
            if week % 6 == 1:
                fields["size"] = size_text(rng)
            if week % 26 == 7:
                fields["downUrl"] = f"https://{hosts.daily}/{daily_file(code, year, month, day)}"
            if year == 2019 and week in (20, 21):
                # Weeks that only reached listeners as voice messages.
                fields["wx"] = f"MzD{year}{week:02d}Vx"
            dp_songs.append(make_song(**fields))
    out["dp_all_songs.json"] = dp_songs

    # ---- Bible editions
    for edition, spec in BIBLE_EDITIONS.items():
        albums, songs = bible_edition(hosts, books, edition, spec)
        out[f"bible_{edition}_albums.json"] = albums
        out[f"bible_{edition}_songs.json"] = songs

    remote = {"albums_vdl_otg.json": vdl_albums, "albums_kes_otg.json": kes_albums}
    return out, remote


BIBLE_ARTISTS = {
    "verdell": (505, "和合本圣经 · Verdell", "bibleVdl"),
    "esv": (506, "ESV English Bible", "bibleEsv"),
    "xiju": (508, "戏剧化圣经", "bibleXiju"),
}


def bible_address(h, edition, book, chapter):
    b = book["id"]
    testament = "1 Old Testament" if b <= 39 else "2 New Testament"
    if edition == "verdell":
        # Three generations of the first Bible recording.
        kind = b % 3
        if kind == 1:
            return f"{h.bible_snapshot}{testament}/{b:02d}/{chapter:03d}.mp3"
        if kind == 2:
            return f"https://{h.verdell}/{testament}/{b:02d}/{chapter:03d}.mp3"
        return f"https://{h.verdell}/2/{testament}/{b:02d}/{chapter:03d}.mp3"
    if edition == "esv":
        folder = f"{b:02d} {book['nameEn']}"
        if b <= 39:
            return f"{h.esv_snapshot}esv_audio/{folder}/{chapter:02d}.mp3"
        return f"https://{h.verdell}/bible/esv_audio/{folder}/{chapter:02d}.mp3"
    # Dramatised edition: two buckets, and a few books from a partner host.
    if b in (8, 32, 57):
        return f"https://{h.outside_bible}/drama/{b:02d}/{b:02d}_{chapter:03d}.mp3"
    if b <= 39:
        return f"https://{h.xinyiben}/XinYiBen/{b:02d}/{b:02d}_{chapter:03d}.mp3"
    return f"https://{h.auralis}/Auralis/{b:02d}/{b:02d}_{chapter:03d}.mp3"


def bible_edition(hosts, books, edition, spec):
    artist = BIBLE_ARTISTS[edition]
    albums, songs = [], []
    for book in books:
        aid = spec["albumBase"] + book["id"]
        name = book["nameEn"] if edition == "esv" else book["name"]
        extra = {}
        if edition == "verdell" and book["id"] in (1, 19, 40, 45):
            extra["pdf"] = f"pdf/bible/{book['id']:02d}.pdf"
        if book["id"] in (19, 43):
            extra["stared"] = True
        if edition == "esv" and book["id"] == 31:
            extra["hidden"] = False
        albums.append(make_album(aid, name, spec["category"], artist, book["id"], book["chapters"], extra))
        for chapter in range(1, book["chapters"] + 1):
            if edition == "esv":
                title = f"{book['nameEn']} {chapter}"
            else:
                title = f"{book['name']} 第{chapter}章"
            songs.append(
                make_song(
                    id=spec["songBase"] + book["id"] * 1000 + chapter,
                    path=bible_address(hosts, edition, book, chapter),
                    bookId=book["id"],
                    chapterId=chapter,
                    bookType=spec["bookType"],
                    artistId=artist[0],
                    artistName=artist[1],
                    albumId=aid,
                    albumName=name,
                    title=title,
                )
            )
    return albums, songs


# --------------------------------------------------------------------------
# Remote catalogue: programme categories, programmes, archives and the
# episode lists of every album and programme


# Programme categories: (id, sort or None, hidden, name). The app puts its
# two built-in categories (ids 0 and 99, sort 0) in front; a negative sort
# moves a remote category before them, a missing one leaves it unordered.
ARTIST_CATEGORIES = [
    (1, 3, False, "讲道信息"),
    (2, -1, False, "灵修默想"),
    (3, 5, False, "圣经教导"),
    (4, None, False, "儿童家庭"),
    (5, 1, False, "每日广播"),
    (6, 2, False, "合作频道"),
    (7, 4, True, "停播节目"),
]
BUILT_IN_ARTIST_CATEGORY_IDS = (0, 99)

LIVE_ARTIST_ID = 1000
OFFICIAL_ID_FLOOR = 2000  # ids above it are read from the official feed by id

# Programmes. kind: "line" (episodes of a content line's asset), "dp" (the
# asset programme), "live" (the live stream), "daily" (daily broadcast,
# remote list by short name), "official" (official feed, remote list by id).
# options: art (has artwork), past (has an archive), cbox (contact page),
# hidden (taken off its category list).
PROGRAMMES = [
    # id, sort, name, category, oneword, shortName, kind, options
    (20, 2, "Verdell", 1, "主日讲道、灵修默想与诗歌", "vdl", "line", {"art", "cbox"}),
    (30, 1, "Corvin", 3, "逐卷查经，一章一章读下去", "crvn", "line", {"art"}),
    (40, 3, "Elmond", 3, "圣经概览与系统神学讲座", "kesotg", "line", set()),
    (50, 1, "Brisa", 4, "给孩子和全家人的圣经故事", "brisa", "line", {"art"}),
    (DP_ARTIST_ID, 1, DP_ARTIST_NAME, 2, "每天一篇灵修短讲", DP_CODE, "dp", {"art", "cbox"}),
    (LIVE_ARTIST_ID, 0, "Sennet", 5, "全天直播，随时收听", "sennet", "live", {"art"}),
    (101, 4, "晨光之声", 5, "清晨的诗歌、读经与祷告", "ma", "daily", {"art", "past"}),
    (102, 6, "午间小憩", 5, "午休时分的十分钟安静", "mb", "daily", set()),
    (103, 3, "晚星絮语", 2, "夜深时的信仰随笔", "mc", "daily", set()),
    (104, 2, "夜空下的对话", 5, "主持人与听众的空中交谈", "md", "daily", {"art"}),
    (105, 2, "安睡之前", 2, "睡前一首诗歌、一段经文", "me", "daily", {"cbox"}),
    (106, 1, "真理之路", 1, "系统讲解基要真理", "rc", "daily", {"art", "past", "cbox"}),
    (107, 3, "恩典时光", 5, "十年如一日，每天陪你读经", "gt", "daily", {"art"}),
    (108, 2, "家的港湾", 4, "婚姻、亲子与家庭生活", "jh", "daily", set()),
    (109, 4, "Bible Talk", 3, "用浅白的话谈圣经", "bt", "daily", {"past"}),
    (110, 1, "旧日回声", 7, "已停播的老节目", "lw", "daily", {"hidden"}),
    (2001, 3, "晨曦灵粮", 6, "每日清晨更新的灵修信息", "xs", "official", {"art"}),
    (2002, 1, "Word for Today", 6, "Daily words from the Scriptures", "wt", "official", set()),
    (2003, 2, "经文漫步", 6, "在经文里慢慢走一程", "jw", "official", {"art", "past"}),
    (2004, 5, "福音广播", 6, "向未信的朋友讲述福音", "fy", "official", {"cbox"}),
    (2005, 4, "祷告时刻", 2, "一起为城市与世界祷告", "dg", "official", set()),
    (2006, 4, "新歌颂扬", 6, "新创作的敬拜诗歌", "xg", "official", {"art"}),
]

# Content lines: which asset holds a programme's episodes and how many of the
# newest go into its remote list.
LINE_SELECTION = {
    "vdl": ("vdl_otg_songs.json", 60),
    "crvn": ("crvn_songs.json", 72),
    "kesotg": ("kes_otg_songs.json", 40),
    "brisa": ("vdl_otg_songs.json", 48),
}

# Daily programmes: first day, number of episodes, days between episodes.
# "gt" is the long list: ten years, every day.
DAILY_SCHEDULES = {
    "ma": ((2015, 3, 2), 170, 14),
    "mb": ((2016, 1, 4), 260, 7),
    "mc": ((2018, 6, 1), 146, 10),
    "md": ((2019, 1, 1), 66, 30),
    "me": ((2020, 1, 6), 261, 7),
    "rc": ((2017, 1, 2), 284, 9),
    "gt": ((2015, 1, 1), 3650, 1),
    "jh": ((2021, 9, 1), 235, 5),
    "bt": ((2016, 2, 1), 104, 21),
    "lw": ((2015, 1, 5), 156, 7),
}

# Official-feed programmes: newest day, number of entries, days between them.
OFFICIAL_SCHEDULES = {
    "xs": ((2024, 12, 31), 60, 1),
    "wt": ((2024, 12, 30), 24, 7),
    "jw": ((2024, 12, 28), 40, 3),
    "fy": ((2024, 11, 29), 20, 14),
    "dg": ((2024, 12, 31), 36, 2),
    "xg": ((2024, 10, 15), 30, 10),
}

# Archives: years, the album category of their albums, which entries carry
# that category themselves ("all", "first" or "none": then the app looks the
# first album's category up in the asset), and the address form.
ARCHIVES = {
    "ma": {"years": range(2016, 2022), "category": 1001, "embed": "all", "address": "daily"},
    "rc": {"years": range(2018, 2022), "category": 4000, "embed": "none", "address": "daily"},
    "bt": {"years": range(2017, 2021), "category": 3004, "embed": "first", "address": "talks"},
    "jw": {"years": range(2019, 2022), "category": 1003, "embed": "none", "address": "daily"},
}
ARCHIVE_ALBUM_BASE = 20001

TOPICS = [
    "在患难中的盼望", "安息的应许", "信心的眼光", "饶恕的功课", "感恩的生活", "等候神",
    "祷告的力量", "爱邻舍如同自己", "谦卑的服事", "喜乐的秘诀", "神的信实", "走窄路",
    "光与盐", "好牧人", "葡萄树与枝子", "浪子回家", "撒种的比喻", "十字架的道理",
    "复活的大能", "圣灵的果子", "彼此相爱", "忍耐到底", "天上的国度", "不要忧虑",
    "舍己跟随", "恩典够用", "新造的人", "行在光中", "忠心的仆人", "主是我的亮光",
]


class Programme:
    def __init__(self, pid, sort, name, category, oneword, short, kind, options):
        self.id, self.sort, self.name, self.category = pid, sort, name, category
        self.oneword, self.short, self.kind, self.options = oneword, short, kind, options

    def song_list(self):
        """Name of the programme's remote episode list, or None when the app reads none."""
        if self.kind in ("dp", "live"):
            return None
        key = str(self.id) if self.id > OFFICIAL_ID_FLOOR else self.short
        return f"all_{key}_songs.json"


def programmes():
    return [Programme(*row) for row in PROGRAMMES]


def make_artist_categories():
    out = []
    for cid, sort, hidden, name in ARTIST_CATEGORIES:
        record = {"id": cid}
        if sort is not None:
            record["sort"] = sort
        if hidden:
            record["hidden"] = True
        record["name"] = name
        out.append(record)
    return out


def make_artist(hosts, p):
    record = {
        "id": p.id,
        "sort": p.sort,
        "name": p.name,
        "artistCategoryId": p.category,
        "oneword": p.oneword,
        "shortName": p.short,
    }
    if "art" in p.options:
        record["artMedium"] = f"art/{p.short}.jpg"
    if "hidden" in p.options:
        record["hidden"] = True
    if "past" in p.options:
        record["past"] = True
    if "cbox" in p.options:
        record["cbox"] = f"https://{hosts.web_app}/cbox/{p.short}"
    return record


def days_from(start, count, step):
    first = datetime.date(*start)
    return [first + datetime.timedelta(days=i * step) for i in range(count)]


def line_selection(out, p):
    """The newest episodes of a content line's programme, oldest first."""
    asset, count = LINE_SELECTION[p.short]
    songs = [s for s in out[asset] if s.get("artistId") == p.id]
    songs = sorted(songs, key=lambda s: (s["time"], s["id"]))
    assert len(songs) >= count, (p.short, len(songs))
    return songs[-count:]


def daily_programme_songs(hosts, p, rng):
    songs = []
    for serial, day in enumerate(days_from(*DAILY_SCHEDULES[p.short]), start=1):
        y, m, d = day.year, day.month, day.day
        topic = TOPICS[(serial * 7 + p.id) % len(TOPICS)]
        if serial % 3 == 0:
            title = f"{topic}（{y}年{m}月{d}日）"
        else:
            title = f"{p.name} · {y}年{m}月{d}日"
        fields = {
            "id": p.id * 100000 + serial,
            "path": dp_address(hosts, p.short, y, m, d),
            "artistId": p.id,
            "artistName": p.name,
            "title": title,
            "time": day.isoformat(),
        }
        if serial % 4 == 0:
            fields["size"] = size_text(rng)
        if serial % 9 == 4:
            fields["textContent"] = text_page(serial + p.id)
        if serial % 5 == 0:
            fields["hasArtistHtml"] = True
        if serial % 50 == 7:
            fields["downUrl"] = f"https://{hosts.daily}/{daily_file(p.short, y, m, d)}"
        if serial % 97 == 13:
            # An episode that only reached listeners as a voice message.
            fields["wx"] = f"MzE{p.id}{serial:04d}Vx"
        songs.append(make_song(**fields))
    return songs


def official_programme_songs(hosts, p):
    newest, count, step = OFFICIAL_SCHEDULES[p.short]
    last = datetime.date(*newest)
    entries = []
    for back in range(count):
        day = last - datetime.timedelta(days=back * step)
        serial = count - back  # oldest is 1; the file lists the newest first
        topic = TOPICS[(serial * 11 + p.id) % len(TOPICS)]
        entry = {
            # The feed keeps the scheme, so the stored address is already HTTPS.
            "url": f"https://{hosts.daily}/{daily_file(p.short, day.year, day.month, day.day)}",
            "sermon_id": str(p.id * 100000 + serial),
            "series_title": p.name,
            "sermon_publish_up": day.isoformat(),
            "sermon_notes": f"{topic} · {day.month}月{day.day}日",
            "avatar_sq": f"https://{hosts.img}/{p.short}.png",
        }
        if serial % 6 == 2:
            entry["hasAlbumHtml"] = True
        if serial % 4 == 1:
            entry["hasArtistHtml"] = True
        entries.append(entry)
    return entries


def talk_address(h, day, n):
    """Broadcast talks of the wlm line and the mm archive."""
    stamp = f"{day.year % 100:02d}{day.month:02d}{day.day:02d}"
    yy = f"{day.year % 100:02d}"
    kind = n % 3
    if kind == 0:
        return f"{h.radio_prefix}{yy}/mm20{yy}/mm{stamp}.mp3"
    if kind == 1:
        return f"https://{h.site}/wlm/20{yy}/wlm{stamp}.mp3"
    return f"http://{h.broadcaster}/wlm/20{yy}/wlm{stamp}.mp3"


def archive(hosts, p, asset_categories, next_album_id, rng):
    """A programme's archive: one entry per year, a few albums each.

    Returns the entries and the episodes of every album, by album id."""
    plan = ARCHIVES[p.short]
    category = asset_categories[plan["category"]]
    artist = (p.id, p.name, p.short)
    entries, episodes = [], {}
    for index, year in enumerate(plan["years"]):
        album_count = 2 + (year + p.id) % 3
        span = 12 // album_count
        albums = []
        for k in range(album_count):
            aid = next(next_album_id)
            first_month, last_month = 1 + k * span, (k + 1) * span
            name = f"{p.name} · {year}年{first_month}月至{last_month}月"
            count = 4 + (aid * 5) % 9
            albums.append(make_album(aid, name, plan["category"], artist, k + 1, count))
            start = datetime.date(year, first_month, 1 + aid % 5)
            step = max(1, span * 28 // count)
            songs = []
            for n in range(1, count + 1):
                day = start + datetime.timedelta(days=(n - 1) * step)
                if plan["address"] == "talks":
                    path = talk_address(hosts, day, n)
                else:
                    path = dp_address(hosts, p.short, day.year, day.month, day.day)
                fields = {
                    "id": aid * 100 + n,
                    "path": path,
                    "artistId": p.id,
                    "artistName": p.name,
                    "albumId": aid,
                    "albumName": name,
                    "title": f"第{cn_number(n)}期 · {TOPICS[(aid + n) % len(TOPICS)]}",
                    "time": day.isoformat(),
                }
                if n % 4 == 0:
                    fields["size"] = size_text(rng)
                if n % 5 == 2:
                    fields["textContent"] = text_page(aid + n)
                if n % 3 == 1:
                    fields["hasAlbumHtml"] = True
                songs.append(make_song(**fields))
            episodes[aid] = songs
        entry = {"id": year, "title": f"{year}年", "albums": albums}
        if plan["embed"] == "all" or (plan["embed"] == "first" and index == 0):
            entry["albumCategory"] = dict(category)
        entries.append(entry)
    return entries, episodes


ALBUMS_DIR = "albums/"
SONGS_DIR = "songs/"


def is_album_episode_file(name):
    return name.startswith(ALBUMS_DIR) and name[len(ALBUMS_DIR):-len(".json")].isdigit()


def album_episode_sources(out, remote):
    """Every album of the shipped lines with the asset that holds its episodes."""
    sources = [
        (remote["albums_vdl_otg.json"], "vdl_otg_songs.json"),
        (out["albums_other.json"], "vdl_otg_songs.json"),
        (out["albums_crvn.json"], "crvn_songs.json"),
        (remote["albums_kes_otg.json"], "kes_otg_songs.json"),
    ]
    for edition in BIBLE_EDITIONS:
        sources.append((out[f"bible_{edition}_albums.json"], f"bible_{edition}_songs.json"))
    return sources


def build_remote(hosts, out, remote):
    """The catalogue host's tree: albums/ (the album-json prefix) and songs/."""
    rng = random.Random(20240316)
    tree = {
        ALBUMS_DIR + "albums_vdl_otg.json": remote["albums_vdl_otg.json"],
        ALBUMS_DIR + "albums_kes_otg.json": remote["albums_kes_otg.json"],
        ALBUMS_DIR + "artistCategory.json": make_artist_categories(),
    }
    all_programmes = programmes()
    tree[ALBUMS_DIR + "artist.json"] = [make_artist(hosts, p) for p in all_programmes]

    # Albums of the shipped lines: the remote file holds the asset's records.
    for albums, asset in album_episode_sources(out, remote):
        by_album = {}
        for song in out[asset]:
            by_album.setdefault(song.get("albumId"), []).append(song)
        for album in albums:
            tree[f"{ALBUMS_DIR}{album['id']}.json"] = by_album.get(album["id"], [])

    asset_categories = {c["id"]: c for c in out["albumCategory.json"]}
    next_album_id = iter(range(ARCHIVE_ALBUM_BASE, ARCHIVE_ALBUM_BASE + 10000))
    for p in all_programmes:
        if "past" in p.options:
            entries, episodes = archive(hosts, p, asset_categories, next_album_id, rng)
            tree[f"{ALBUMS_DIR}{p.short}_albums.json"] = entries
            for aid, songs in episodes.items():
                tree[f"{ALBUMS_DIR}{aid}.json"] = songs

    for p in all_programmes:
        name = p.song_list()
        if name is None:
            continue
        if p.kind == "line":
            songs = line_selection(out, p)
        elif p.kind == "daily":
            songs = daily_programme_songs(hosts, p, rng)
        else:
            songs = official_programme_songs(hosts, p)
        tree[SONGS_DIR + name] = songs
    return tree


# --------------------------------------------------------------------------


def check(hosts, out, tree):
    """Cross-references that the app and the catalogue host rely on; a failure stops the build."""
    remote = {
        "albums_vdl_otg.json": tree[ALBUMS_DIR + "albums_vdl_otg.json"],
        "albums_kes_otg.json": tree[ALBUMS_DIR + "albums_kes_otg.json"],
    }
    categories = {c["id"] for c in out["albumCategory.json"]}
    lines = {
        "vdl_otg_songs.json": remote["albums_vdl_otg.json"] + out["albums_other.json"],
        "crvn_songs.json": out["albums_crvn.json"],
        "kes_otg_songs.json": remote["albums_kes_otg.json"],
    }
    for edition in BIBLE_EDITIONS:
        lines[f"bible_{edition}_songs.json"] = out[f"bible_{edition}_albums.json"]
    all_albums = [a for albums in lines.values() for a in albums]
    for album in all_albums:
        assert album["albumCategoryId"] in categories, album
    for songs_file, albums in lines.items():
        by_id = {a["id"]: a for a in albums}
        songs = out[songs_file]
        assert len({s["id"] for s in songs}) == len(songs), f"{songs_file}: duplicate episode ids"
        for album in albums:
            have = sum(1 for s in songs if s.get("albumId") == album["id"])
            assert have == album["songCount"], (songs_file, album["id"], have)
        for song in songs:
            assert song["albumId"] in by_id, (songs_file, song["id"])
    for song in out["crvn_songs.json"]:
        assert song["albumId"] in CRVN_ALBUM_IDS
    for song in out["kes_otg_songs.json"]:
        assert song["albumId"] in KESOTG_ALBUM_IDS
    for song in out["vdl_otg_songs.json"]:
        assert song["albumId"] not in CRVN_ALBUM_IDS and song["albumId"] not in KESOTG_ALBUM_IDS
    bible_album_ids = [a["id"] for e in BIBLE_EDITIONS for a in out[f"bible_{e}_albums.json"]]
    assert len(set(bible_album_ids)) == len(bible_album_ids) == 3 * 66
    for edition in BIBLE_EDITIONS:
        assert len(out[f"bible_{edition}_songs.json"]) == 1189

    # ---- Programme categories and programmes
    artist_categories = tree[ALBUMS_DIR + "artistCategory.json"]
    category_ids = [c["id"] for c in artist_categories]
    assert len(set(category_ids)) == len(category_ids), "duplicate programme category ids"
    assert not set(category_ids) & set(BUILT_IN_ARTIST_CATEGORY_IDS), "a programme category takes a built-in id"
    artists = tree[ALBUMS_DIR + "artist.json"]
    assert len({a["id"] for a in artists}) == len(artists), "duplicate programme ids"
    assert len({a["shortName"] for a in artists}) == len(artists), "duplicate programme short names"
    for a in artists:
        if "hidden" not in a:
            assert a.get("artistCategoryId") in category_ids, ("programme without a category", a["id"])

    # ---- Archives: one per programme with past, none for the others
    archive_files = {n for n in tree if n.startswith(ALBUMS_DIR) and n.endswith("_albums.json")}
    expected = {f"{ALBUMS_DIR}{a['shortName']}_albums.json" for a in artists if "past" in a}
    assert archive_files == expected, ("archive files", sorted(archive_files ^ expected))
    archive_albums = []
    for name in sorted(archive_files):
        entries = tree[name]
        for entry in entries:
            archive_albums += entry["albums"]
        # The archive screen takes its category from the first entry, or
        # looks the first album's category up in the asset.
        if entries and entries[0]["albums"] and "albumCategory" not in entries[0]:
            assert entries[0]["albums"][0].get("albumCategoryId") in categories, name

    # ---- Episode lists of programmes
    song_files = {n for n in tree if n.startswith(SONGS_DIR)}
    expected = {SONGS_DIR + p.song_list() for p in programmes() if p.song_list()}
    assert song_files == expected, ("programme episode lists", sorted(song_files ^ expected))
    for p in programmes():
        if not p.song_list():
            continue
        songs = tree[SONGS_DIR + p.song_list()]
        assert songs, p.song_list()
        if p.id > OFFICIAL_ID_FLOOR:
            for e in songs:
                assert int(e["sermon_id"]) > 0 and e["url"].startswith(f"https://{hosts.daily}/"), e
            days = [e["sermon_publish_up"] for e in songs]
            assert days == sorted(days, reverse=True), f"{p.song_list()}: not newest first"
        else:
            days = [s["time"] for s in songs]
            assert days == sorted(days), f"{p.song_list()}: not oldest first"

    # ---- One episode file per album, archives included, as long as its songCount
    every_album = all_albums + archive_albums
    album_ids = collections.Counter(a["id"] for a in every_album)
    duplicates = sorted(i for i, uses in album_ids.items() if uses > 1)
    assert not duplicates, ("album ids used twice", duplicates)
    album_files = {n for n in tree if is_album_episode_file(n)}
    assert album_files == {f"{ALBUMS_DIR}{i}.json" for i in album_ids}, "album episode files"
    for album in every_album:
        songs = tree[f"{ALBUMS_DIR}{album['id']}.json"]
        assert len(songs) == album["songCount"], (album["id"], len(songs))
        assert all(s.get("albumId") == album["id"] for s in songs), album["id"]

    # ---- Episode ids are unique within every episode file
    official = {SONGS_DIR + p.song_list() for p in programmes() if p.id > OFFICIAL_ID_FLOOR}
    for name in sorted(song_files | album_files):
        key = "sermon_id" if name in official else "id"
        ids = [s[key] for s in tree[name]]
        assert len(set(ids)) == len(ids), f"{name}: duplicate episode ids"


def dump(records):
    return json.dumps(records, ensure_ascii=False, separators=(",", ":")) + "\n"


def write(directory, files):
    for name, records in files.items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8", newline="\n") as f:
            f.write(dump(records))
        os.replace(tmp, path)


def remove_stale(directory, files):
    """Delete the JSON files under directory that the run did not write."""
    keep = {os.path.normpath(os.path.join(directory, name)) for name in files}
    removed = []
    for root, _dirs, names in os.walk(directory):
        for name in names:
            path = os.path.normpath(os.path.join(root, name))
            if name.endswith(".json") and path not in keep:
                os.remove(path)
                removed.append(os.path.relpath(path, directory))
    return sorted(removed)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--deploy", default=os.path.join(REPO_ROOT, "deploy", "local.conf"))
    parser.add_argument("--bible-data", default=os.path.join(REPO_ROOT, "..", "shared", "data", "bible"))
    parser.add_argument("--out", default=os.path.join(REPO_ROOT, "app", "assets"))
    parser.add_argument("--remote-out", default=os.path.join(REPO_ROOT, "tools", "catalog", "remote"))
    args = parser.parse_args(argv)

    hosts = Hosts(read_deployment(args.deploy))
    books = read_books(os.path.normpath(args.bible_data))
    out, remote = build(hosts, books)
    tree = build_remote(hosts, out, remote)
    check(hosts, out, tree)
    write(args.out, out)
    write(args.remote_out, tree)
    removed = remove_stale(args.remote_out, tree)

    for name, records in sorted(out.items()):
        print(f"{len(records):6d}  {name}")
    album_files = [n for n in tree if is_album_episode_file(n)]
    for name, records in sorted(tree.items()):
        if name not in album_files:
            print(f"{len(records):6d}  remote/{name}")
    episodes = sum(len(tree[n]) for n in album_files)
    print(f"{episodes:6d}  remote/{ALBUMS_DIR}<album id>.json ({len(album_files)} files)")
    for name in removed:
        print(f"removed stale remote/{name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

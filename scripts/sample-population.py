"""Writes the sample domain's generated accounts as two LDIF files, for samba.sh to load offline.

  sample-population.py BASE_DN DNS_DOMAIN DC1_LDIF DC2_LDIF

DC1_LDIF adds the units and accounts with DC1's lastLogon and then sets their creation times (an add
always takes the current time); DC2_LDIF holds DC2's own lastLogon values, which never replicate.

What each account gets follows from its index, so the counts are known in advance:
  index % 10 == 0        never logged on anywhere
  index % 10 in 1..4     logged on at both controllers, at different times
  index % 10 in 5..7     logged on at DC1 only
  index % 10 in 8..9     logged on at DC2 only (DC1 keeps the 0 an add gives)
  users: disabled when index % 7 == 3, a mail address when index % 5 < 3
  computers: disabled when index % 9 == 4
Only the times are drawn at random: creation within the past two years, logons after it.
"""

import datetime
import random
import sys

USER_COUNT = 300
COMPUTER_COUNT = 100
MARK = "Generated sample account"

GIVEN = ["Astrid", "Birger", "Dagny", "Einar", "Frida", "Gunnar", "Hedda", "Ivar", "Jorunn", "Kjell",
         "Liv", "Magnus", "Nora", "Olav", "Petra", "Rune", "Solveig", "Tor", "Unni", "Vidar"]
FAMILY = ["Aasen", "Berg", "Dahl", "Eide", "Foss", "Haugen", "Holm", "Lie", "Moen", "Nygaard",
          "Strand", "Solberg", "Tveit", "Vik", "Lund"]

NEW_UNITS = ["OU=Branches", "OU=North,OU=Branches", "OU=South,OU=Branches", "OU=Servers"]
USER_UNITS = ["CN=Users", "OU=Staff", "OU=Engineering,OU=Staff", "OU=Platform,OU=Engineering,OU=Staff",
              "OU=Sales/East", "OU=North,OU=Branches", "OU=South,OU=Branches"]
COMPUTER_UNITS = [("CN=Computers", "PC"), ("OU=Workstations", "WS"), ("OU=Lab,OU=Workstations", "LAB"),
                  ("OU=North,OU=Branches", "NOR"), ("OU=South,OU=Branches", "SOU"), ("OU=Servers", "SRV")]

EPOCH_1601 = datetime.datetime(1601, 1, 1, tzinfo=datetime.timezone.utc)


def filetime(moment):
    delta = moment - EPOCH_1601
    return (delta.days * 86400 + delta.seconds) * 10_000_000


def generalized(moment):
    return moment.strftime("%Y%m%d%H%M%S.0Z")


class Times:
    def __init__(self, now, rng):
        self.now = now
        self.rng = rng

    def created(self):
        return self.now - datetime.timedelta(seconds=self.rng.randint(86400, 730 * 86400))

    def logon(self, created):
        """Mostly recent, some long ago, never before the account existed."""
        pick = self.rng.random()
        if pick < 0.45:
            low, high = 0, 30
        elif pick < 0.70:
            low, high = 30, 120
        else:
            low, high = 120, 730
        age = (self.now - created).total_seconds()
        seconds = min(self.rng.uniform(low * 86400, high * 86400), age)
        return self.now - datetime.timedelta(seconds=seconds)

    def earlier(self, moment, created):
        return max(created, moment - datetime.timedelta(days=self.rng.uniform(1, 60)))


def logons(index, created, times):
    """(DC1's lastLogon, DC2's lastLogon); None where that controller has none to set."""
    kind = index % 10
    if kind == 0:
        return None, None
    latest = times.logon(created)
    if kind <= 4:
        other = times.earlier(latest, created)
        return (latest, other) if index % 2 else (other, latest)
    if kind <= 7:
        return latest, None
    return None, latest


def main(base_dn, dns_domain, dc1_path, dc2_path):
    rng = random.Random(7)
    times = Times(datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0), rng)
    dc1, dc2 = [], []

    for unit in NEW_UNITS:
        dc1.append("dn: %s,%s\nchangetype: add\nobjectClass: organizationalUnit\n" % (unit, base_dn))

    def account(dn, index, lines):
        created = times.created()
        at_dc1, at_dc2 = logons(index, created, times)
        record = ["dn: " + dn, "changetype: add"] + lines + ["description: " + MARK]
        if at_dc1:
            record.append("lastLogon: %d" % filetime(at_dc1))
        dc1.append("\n".join(record) + "\n")
        dc1.append("dn: %s\nchangetype: modify\nreplace: whenCreated\nwhenCreated: %s\n-\n"
                   % (dn, generalized(created)))
        if at_dc2:
            dc2.append("dn: %s\nchangetype: modify\nreplace: lastLogon\nlastLogon: %d\n-\n"
                       % (dn, filetime(at_dc2)))

    for i in range(USER_COUNT):
        given, family = GIVEN[i % len(GIVEN)], FAMILY[i // len(GIVEN)]
        unit = USER_UNITS[(i // 7) % len(USER_UNITS)]
        login = "%s.%s" % (given.lower(), family.lower())
        lines = ["objectClass: user", "sAMAccountName: " + login,
                 "userAccountControl: %d" % (514 if i % 7 == 3 else 512)]
        if i % 5 < 3:
            lines.append("mail: %s@%s" % (login, dns_domain))
        account("CN=%s %s,%s,%s" % (given, family, unit, base_dn), i, lines)

    for i in range(COMPUTER_COUNT):
        unit, code = COMPUTER_UNITS[(i // 5) % len(COMPUTER_UNITS)]
        name = "%s-%03d" % (code, i)
        lines = ["objectClass: computer", "sAMAccountName: %s$" % name,
                 "userAccountControl: %d" % (4098 if i % 9 == 4 else 4096)]
        account("CN=%s,%s,%s" % (name, unit, base_dn), i, lines)

    for path, records in ((dc1_path, dc1), (dc2_path, dc2)):
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(records))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: sample-population.py BASE_DN DNS_DOMAIN DC1_LDIF DC2_LDIF")
    main(*sys.argv[1:])

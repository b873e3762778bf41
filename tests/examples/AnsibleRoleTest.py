#!/usr/bin/env python3
"""The Ansible role of examples/ansible driven by ansible-playbook against this machine:
install, no-op, a refused untrusted signer, an upgrade signed by the trusted key, removal,
a second removal and a damaged installer, with the
changed counts of the play recap; and every JSON object the installer and the deinstaller
print checked against docs/json.schema.json. Everything happens in scratch folders.
Exits 77 (skipped) when ansible-playbook or the jsonschema module is missing."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def parse_arguments():
    parser = argparse.ArgumentParser()
    for name in ("source", "installer", "stub", "deinstaller", "builder", "stage"):
        parser.add_argument("--" + name, required=True)
    return parser.parse_args()


class Scratch:
    """A home, XDG folders, a temporary folder and a system root of their own."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(root, "cache"),
            "XDG_STATE_HOME": os.path.join(root, "state"),
            "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
            "TMPDIR": os.path.join(root, "tmp"),
            "VELQUOR_SYSTEM_ROOT": os.path.join(root, "system"),
            # Ansible's own files stay out of the roots the installation uses.
            "ANSIBLE_HOME": os.path.join(root, "ansible", "home"),
            "ANSIBLE_LOCAL_TEMP": os.path.join(root, "ansible", "local"),
            "ANSIBLE_REMOTE_TEMP": os.path.join(root, "ansible", "remote"),
            "ANSIBLE_NOCOLOR": "1",
            "ANSIBLE_FORCE_COLOR": "0",
            "ANSIBLE_RETRY_FILES_ENABLED": "0",
            "LC_ALL": "C.UTF-8",
        })
        self.env.pop("DISPLAY", None)
        for key in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                    "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "VELQUOR_SYSTEM_ROOT"):
            os.makedirs(self.env[key], exist_ok=True)
        os.chmod(self.env["XDG_RUNTIME_DIR"], 0o700)

    def run(self, argv):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=120)

    def listing(self):
        paths = set()
        for top in (self.home, self.env["VELQUOR_SYSTEM_ROOT"]):
            for folder, names, files in os.walk(top):
                for name in names + files:
                    paths.add(os.path.relpath(os.path.join(folder, name), self.root))
        return paths


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, condition, what, detail=""):
        print(("ok      " if condition else "FAILED  ") + what)
        if not condition:
            self.failures += 1
            if detail:
                print(detail)


def main():
    arguments = parse_arguments()
    playbook_program = shutil.which("ansible-playbook")
    if playbook_program is None:
        print("ansible-playbook is not installed (scripts/install-deps installs ansible-core)")
        return SKIP
    try:
        import jsonschema
    except ImportError:
        print("the jsonschema module is not installed (python3-jsonschema)")
        return SKIP

    with open(os.path.join(arguments.source, "docs", "json.schema.json")) as schema_file:
        validator = jsonschema.Draft202012Validator(json.load(schema_file))
    checks = Checks()

    def valid(text, what):
        """Every line of text is one JSON object the schema accepts; the objects."""
        objects = []
        for line in text.splitlines():
            try:
                value = json.loads(line)
                validator.validate(value)
                objects.append(value)
            except (ValueError, jsonschema.ValidationError) as error:
                checks.expect(False, what + ": valid JSON lines", line + "\n" + str(error))
                return objects
        checks.expect(bool(objects), what + ": valid JSON lines")
        return objects

    with tempfile.TemporaryDirectory(prefix="velquor-ansible.") as root:
        scratch = Scratch(root)
        playbook = os.path.join(arguments.source, "examples", "ansible", "site.yml")

        # Two signing keys (no password): the newer version is signed with the first.
        password = os.path.join(root, "no-password")
        with open(password, "w") as password_file:
            password_file.write("\n")
        scratch.env["VELQUOR_SIGN_PASSWORD_FILE"] = password
        keys = {}
        for name in ("publisher", "stranger"):
            keys[name] = os.path.join(root, name + ".key")
            made = scratch.run([arguments.builder, "--generate-key", keys[name]])
            checks.expect(made.returncode == 0, "the %s key is made" % name, made.stderr)

        # A newer version of the example package, built from the same staged folder.
        newer_stage = os.path.join(root, "newer")
        shutil.copytree(arguments.stage, newer_stage, symlinks=True)
        manifest_path = os.path.join(newer_stage, "manifest.json")
        with open(manifest_path) as manifest_file:
            manifest = json.load(manifest_file)
        manifest["version"] = "1.1"
        with open(manifest_path, "w") as manifest_file:
            json.dump(manifest, manifest_file)
        newer = os.path.join(root, "ExampleInstaller-1.1")
        built = scratch.run([arguments.builder, "--stub", arguments.stub, "--deinstaller",
                             arguments.deinstaller, "--sign", keys["publisher"], manifest_path,
                             newer])
        checks.expect(built.returncode == 0, "the newer example installer is built", built.stderr)

        # A damaged copy: its resources cut off at the end.
        damaged = os.path.join(root, "ExampleInstaller-damaged")
        shutil.copy(arguments.installer, damaged)
        with open(damaged, "r+b") as damaged_file:
            damaged_file.truncate(os.path.getsize(damaged) - 4096)

        def play(installer, state="present", trusted=()):
            extra = json.dumps({"velquor_installer": installer, "velquor_state": state,
                                "velquor_trusted_keys": [keys[name] + ".pub" for name in trusted]})
            result = scratch.run([playbook_program, "-i", "localhost,", "-c", "local",
                                  playbook, "-e", extra])
            recap = re.search(r"^localhost\s*:\s*ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)"
                              r"\s+failed=(\d+)", result.stdout, re.MULTILINE)
            counts = tuple(int(value) for value in recap.groups()[1:]) if recap else None
            return result, counts

        def status(installer):
            result = scratch.run([installer, "--status"])
            objects = valid(result.stdout, "--status")
            return objects[0] if objects else {}

        before = scratch.listing()
        first = status(arguments.installer)
        checks.expect(first.get("installed") is False and scratch.run(
            [arguments.installer, "--status"]).returncode == 0,
            "--status before installing: not installed, exit 0")

        dry = scratch.run([arguments.installer, "--unattended", "--dry-run", "--json"])
        plan = [line for line in valid(dry.stdout, "--dry-run --json") if line["event"] == "plan"]
        checks.expect(len(plan) == 1 and any(a["action"] == "menu-entry" for a in plan[0]["actions"])
                      and scratch.listing() == before,
                      "--dry-run names the menu entry and changes nothing")

        result, counts = play(newer, trusted=["stranger"])
        checks.expect(counts is not None and counts[2] == 1 and
                      "not signed by a trusted key" in result.stdout and
                      status(newer).get("installed") is False,
                      "a trusted key that did not sign the installer fails the play with its message",
                      result.stdout[-3000:])

        steps = [
            ("first run installs", arguments.installer, "present", (1, 0, 0), []),
            ("second run changes nothing", arguments.installer, "present", (0, 0, 0), []),
            ("a newer version signed by the trusted key upgrades", newer, "present", (1, 0, 0),
             ["publisher"]),
            ("absent removes", newer, "absent", (1, 0, 0), []),
            ("a second absent changes nothing", newer, "absent", (0, 0, 0), []),
        ]
        for what, installer, state, expected, trusted in steps:
            result, counts = play(installer, state, trusted)
            checks.expect(counts == expected, "%s: changed, unreachable, failed = %s" % (what, expected),
                          "got %s\n%s\n%s" % (counts, result.stdout[-3000:], result.stderr[-2000:]))
            now = status(installer)
            if state == "present":
                checks.expect(now.get("installed") and now.get("intact") and
                              now.get("installed_version") == ("1.1" if installer == newer else "1.0"),
                              what + ": --status says installed and intact")
            else:
                checks.expect(now.get("installed") is False, what + ": --status says not installed")

        # Nothing of the installation is left but what the package keeps on purpose: its
        # settings file (not removable) and the earlier one it replaced, the attribute store.
        kept = re.compile(r"^home/(\.config/Example(/.*)?|\.local/share/velquor(/.*)?|"
                          r"Applications/Example(/Saved Files(/.*)?)?|Applications)$")
        left = sorted(path for path in scratch.listing() - before if not kept.match(path))
        checks.expect(not left, "absent leaves nothing of the installation", "\n".join(left))
        for script in ("UserBootscript", "UserSetupEnvironment"):
            path = os.path.join(scratch.home, ".config", "boot", script)
            text = open(path).read() if os.path.exists(path) else ""
            checks.expect("EXAMPLE_SOFTWARE_EXAMPLE" not in text, "absent removes the section of " + script)

        result, counts = play(damaged)
        message = scratch.run([damaged, "--status"]).stderr.strip()
        checks.expect(counts is not None and counts[2] == 1 and
                      message.startswith("Error obtaining configuration") and message in result.stdout,
                      "a damaged installer fails the play with the installer's message",
                      result.stdout[-3000:])

        # Three hosts at once, each a machine of its own as far as the installer can tell:
        # its interpreter wrapper gives it its own home, XDG folders and system root.
        inventory = os.path.join(root, "fleet.ini")
        hosts = []
        with open(inventory, "w") as inventory_file:
            inventory_file.write("[fleet]\n")
            for number in (1, 2, 3):
                host = Scratch(os.path.join(root, "host%d" % number))
                wrapper = os.path.join(host.root, "python")
                with open(wrapper, "w") as wrapper_file:
                    wrapper_file.write("#!/bin/sh\n")
                    for key in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR",
                                "VELQUOR_SYSTEM_ROOT"):
                        wrapper_file.write("export %s='%s'\n" % (key, host.env[key]))
                    wrapper_file.write("exec %s \"$@\"\n" % sys.executable)
                os.chmod(wrapper, 0o755)
                inventory_file.write("host%d ansible_connection=local ansible_python_interpreter=%s\n"
                                     % (number, wrapper))
                hosts.append(host)
        extra = json.dumps({"velquor_installer": arguments.installer})
        fleet = scratch.run([playbook_program, "-i", inventory, "-f", "3", playbook, "-e", extra])
        recaps = re.findall(r"^(host\d)\s*:\s*ok=\d+\s+changed=(\d+)\s+unreachable=0\s+failed=(\d+)",
                            fleet.stdout, re.MULTILINE)
        checks.expect(sorted(recaps) == [("host1", "1", "0"), ("host2", "1", "0"), ("host3", "1", "0")],
                      "three hosts at once: each installs", fleet.stdout[-3000:] + fleet.stderr[-2000:])
        for number, host in enumerate(hosts, 1):
            asked = host.run([arguments.installer, "--status"])
            found = valid(asked.stdout, "host%d --status" % number)
            checks.expect(bool(found) and found[0]["installed"] and
                          found[0]["installation_folder"].startswith(host.home + "/"),
                          "host%d has its own installation" % number)

        # The event lines of a direct run and of the deinstaller.
        destination = os.path.join(root, "direct")
        os.makedirs(destination)
        run = scratch.run([arguments.installer, "--unattended", "--json", "--if-needed",
                           "--destination", destination])
        events = valid(run.stdout, "installer --json")
        kinds = {event["event"] for event in events}
        checks.expect(run.returncode == 0 and {"progress", "item", "alert", "result"} <= kinds and
                      events[-1]["event"] == "result" and events[-1]["changed"] is True and
                      "Installing Example...\n" in run.stderr,
                      "installer --json: events on standard output, words on standard error")
        asked = scratch.run([arguments.installer, "--status", "--destination", destination])
        status_at = valid(asked.stdout, "--status --destination")
        deinstaller = status_at[0].get("deinstaller") if status_at else None
        if deinstaller:
            removal = scratch.run([deinstaller, "--unattended", "--json"])
            removed = valid(removal.stdout, "deinstaller --json")
            checks.expect(removal.returncode == 0 and removed and removed[-1]["event"] == "result"
                          and removed[-1]["changed"] is True and
                          "has been removed" in removal.stderr,
                          "deinstaller --json: a result that changed, words on standard error")

    print("%d failed" % checks.failures)
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())

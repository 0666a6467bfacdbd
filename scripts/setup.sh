# Shared by ./play and ./run-tests (sourced): installs the Debian packages that are
# missing, nothing else. Installed packages are not touched again.
velmora_install_packages() {
	local list="$1"
	local missing=()
	local pkg
	while read -r pkg; do
		case "$pkg" in ''|'#'*) continue ;; esac
		if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
			missing+=("$pkg")
		fi
	done < "$list"
	[ ${#missing[@]} -eq 0 ] && return 0
	echo "Installing missing packages: ${missing[*]}"
	local sudo=()
	if [ "$(id -u)" -ne 0 ]; then
		if command -v sudo >/dev/null 2>&1; then
			sudo=(sudo)
		else
			echo "These packages are missing and there is no sudo: ${missing[*]}" >&2
			return 1
		fi
	fi
	"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
	"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

velmora_jobs() {
	nproc 2>/dev/null || echo 2
}
